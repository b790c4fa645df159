#!/usr/bin/env bash
# Writes the lexicon fuzz target's seeds into fuzz/corpus/lexicon/: small lexicons compiled by the
# build's own lexicon compiler from a handful of words (the real file is far too large for a
# seed), and the first bytes of the real file. Run it again when the file's layout changes, so
# that the seeds still open and the fuzzer starts from files that read.
#
#   fuzz/make-lexicon-seeds.sh [build folder]     build/default unless given; it is built first
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
cmake --build "$build" --target lexicon_compiler msc_chinese_lexicon
compiler="$build/tools/lexicon_compiler"
real="$build/bin/msc-chinese.lex"
out=fuzz/corpus/lexicon
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvelin-lexicon-seeds.XXXXXX")
trap 'rm -rf "$work"' EXIT

# compile <seed name> <folder of sources>: jieba.txt, terra.yaml, unihan.go, jyutping.yaml,
# mainland.txt, cpp.sent and cpp.lb, in the formats of the real sources.
compile() {
  local dir=$2
  "$compiler" --jieba "$dir/jieba.txt" --terra "$dir/terra.yaml" --unihan "$dir/unihan.go" \
    --jyutping "$dir/jyutping.yaml" --mainland "$dir/mainland.txt" \
    --cpp-sentences "$dir/cpp.sent" --cpp-labels "$dir/cpp.lb" --output "$out/$1" >/dev/null
}

# Words of everyday lines with polyphones, 一 and 不, erhua, and a polyphone model learnt from a
# few sentences.
mkdir -p "$work/everyday"
cat >"$work/everyday/jieba.txt" <<'WORDS'
我们 50000 r
去 80000 v
银行 7684 n
取 9000 v
钱 20000 n
了 800000 ul
一点儿 3000 m
一 200000 m
点 30000 q
儿 5000 n
不要 40000 d
不 300000 d
要 100000 v
长大 2000 v
重庆 8000 ns
的 3000000 uj
音乐 9000 n
好听 2000 a
吗 50000 y
他 300000 r
得 100000 ud
走 30000 v
个 200000 q
地 150000 uv
数 20000 v
WORDS
cat >"$work/everyday/terra.yaml" <<'TERRA'
# a few readings in the dictionary's own layout
---
name: terra_pinyin
...

銀	yin2
行	hang2	10%
行	xing2	90%
了	le5	60%
了	liao3	40%
長	chang2	50%
長	zhang3	50%
重	zhong4	60%
重	chong2	40%
得	de2	50%
得	de5	40%
得	dei3	10%
地	di4	60%
地	de5	40%
數	shu4	50%
數	shu3	50%
樂	le4	50%
樂	yue4	50%
好	hao3	80%
好	hao4	20%
一	yi1
不	bu4
兒	er2
點	dian3
銀行	yin2 hang2
長大	zhang3 da4
TERRA
cat >"$work/everyday/unihan.go" <<'UNIHAN'
package pinyin

var PinyinDict = map[int]string{
	0x6211: "wǒ",
	0x4EEC: "men",
	0x53BB: "qù",
	0x94F6: "yín",
	0x884C: "xíng,háng",
	0x53D6: "qǔ",
	0x94B1: "qián",
	0x4E86: "le,liǎo",
	0x4E00: "yī",
	0x70B9: "diǎn",
	0x513F: "ér",
	0x4E0D: "bù",
	0x8981: "yào,yāo",
	0x957F: "cháng,zhǎng",
	0x5927: "dà",
	0x91CD: "zhòng,chóng",
	0x5E86: "qìng",
	0x7684: "de,dí,dì",
	0x97F3: "yīn",
	0x4E50: "lè,yuè",
	0x597D: "hǎo,hào",
	0x542C: "tīng",
	0x5417: "ma",
	0x4ED6: "tā",
	0x5F97: "dé,de,děi",
	0x8D70: "zǒu",
	0x4E2A: "gè",
	0x5730: "dì,de",
	0x6570: "shù,shǔ",
}
UNIHAN
cat >"$work/everyday/jyutping.yaml" <<'JYUTPING'
---
name: jyut6ping3
...

我	ngo5
們	mun4
去	heoi3
銀	ngan4
行	hang4	5%
行	hong4	95%
取	ceoi2
錢	cin2
了	liu5
一	jat1
點	dim2
兒	ji4
不	bat1
要	jiu3
長	coeng4
長	zoeng2
大	daai6
重	cung5
重	cung4
慶	hing3
的	dik1
音	jam1
樂	lok6
樂	ngok6
好	hou2
聽	teng1
嗎	maa3
他	taa1
得	dak1
走	zau2
個	go3
地	dei6
數	sou3
銀行	ngan4 hong4
JYUTPING
printf '# our own readings\n长大\tzhang3 da4\n重庆\tchong2 qing4\n音乐\tyin1 yue4\n' \
  >"$work/everyday/mainland.txt"
cat >"$work/everyday/cpp.sent" <<'SENTENCES'
他去银行取钱▁了▁。
他得走▁了▁。
他▁得▁走了。
我们▁长▁大了。
他长得▁好▁听。
SENTENCES
printf 'le5\nle5\ndei3\nzhang3\nhao3\n' >"$work/everyday/cpp.lb"
compile everyday.lex "$work/everyday"

# One character and nothing else: no words of several characters, no model.
mkdir -p "$work/one"
echo '一 1000 m' >"$work/one/jieba.txt"
printf -- '---\n...\n\n一\tyi1\n' >"$work/one/terra.yaml"
printf '\t0x4E00: "yī",\n' >"$work/one/unihan.go"
printf -- '---\n...\n\n一\tjat1\n' >"$work/one/jyutping.yaml"
: >"$work/one/mainland.txt"
: >"$work/one/cpp.sent"
: >"$work/one/cpp.lb"
compile one-character.lex "$work/one"

# The real file's header and the start of its first section.
head -c 512 "$real" >"$out/real-start.bin"

ls -l "$out"

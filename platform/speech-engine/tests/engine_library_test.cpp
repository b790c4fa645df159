// The engine as a program meets it: a library loaded by name, whose six functions are called
// through addresses looked up at run time, and which may be unloaded at any moment.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "sorvelin/speech_engine_api.h"

namespace {

constexpr char kConfig[] =
    "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
    "coding_libs=speex.dll,max_text_size=2048";

int ThreadCount() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.')
      ++count;
  }
  closedir(tasks);
  return count;
}

// The engine library, opened from the build's run directory, with its six functions.
struct EngineLibrary {
  EngineLibrary() {
    handle = dlopen(MSC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
      return;
    init = reinterpret_cast<decltype(init)>(dlsym(handle, "QTTSInit"));
    begin = reinterpret_cast<decltype(begin)>(dlsym(handle, "QTTSSessionBegin"));
    put = reinterpret_cast<decltype(put)>(dlsym(handle, "QTTSTextPut"));
    get = reinterpret_cast<decltype(get)>(dlsym(handle, "QTTSAudioGet"));
    end = reinterpret_cast<decltype(end)>(dlsym(handle, "QTTSSessionEnd"));
    fini = reinterpret_cast<decltype(fini)>(dlsym(handle, "QTTSFini"));
  }
  bool Complete() const { return handle && init && begin && put && get && end && fini; }
  void Close() {
    dlclose(handle);
    handle = nullptr;
  }

  void* handle = nullptr;
  int (*init)(const char*) = nullptr;
  const char* (*begin)(const char*, int*) = nullptr;
  int (*put)(const char*, const char*, int, const char*) = nullptr;
  const void* (*get)(const char*, int*, int*, int*) = nullptr;
  int (*end)(const char*, const char*) = nullptr;
  int (*fini)() = nullptr;
};

const std::string kText = [] {
  const std::string sentence = "今天天气很好，我们一起去公园散步吧。";
  std::string text;
  while (text.size() + sentence.size() <= 2048)
    text += sentence;
  return text;
}();

// Begins a session on the library, puts the long text and waits for its first piece.
std::string StartSynthesis(EngineLibrary& library) {
  int error = -1;
  const char* id = library.begin("ssm=1,ent=intp65,vcn=xiaoyan,tte=UTF8", &error);
  EXPECT_NE(id, nullptr) << error;
  if (id == nullptr)
    return {};
  const std::string session(id);
  EXPECT_EQ(library.put(session.c_str(), kText.data(), static_cast<int>(kText.size()), ""),
            QTTS_OK);
  int length = 0, status = 0;
  const void* piece = nullptr;
  while (piece == nullptr && status != QTTS_STATUS_DONE) {
    piece = library.get(session.c_str(), &length, &status, &error);
  }
  EXPECT_NE(piece, nullptr);
  EXPECT_EQ(status, QTTS_STATUS_MORE);
  return session;
}

TEST(EngineLibraryTest, UnloadingInMidSynthesisStopsEveryWorkerAndLoadingAgainWorks) {
  const int threads_before = ThreadCount();
  {
    EngineLibrary library;
    ASSERT_TRUE(library.Complete()) << dlerror();
    ASSERT_EQ(library.init(kConfig), QTTS_OK);
    StartSynthesis(library);
    StartSynthesis(library);
    // No QTTSFini, no session end: the library is simply unloaded.
    library.Close();
  }
  // eSpeak NG keeps one idle thread of its own for the life of the process; every session
  // worker is gone.
  EXPECT_LE(ThreadCount(), threads_before + 1);

  EngineLibrary again;
  ASSERT_TRUE(again.Complete()) << dlerror();
  ASSERT_EQ(again.init(kConfig), QTTS_OK);
  const std::string session = StartSynthesis(again);
  int length = 0, status = 0, error = 0;
  long bytes = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (status != QTTS_STATUS_DONE && std::chrono::steady_clock::now() < deadline) {
    if (again.get(session.c_str(), &length, &status, &error) != nullptr)
      bytes += length;
  }
  EXPECT_EQ(status, QTTS_STATUS_DONE);
  EXPECT_EQ(error, QTTS_OK);
  EXPECT_GT(bytes, 16000 * 2 * 60);  // more than a minute of speech
  EXPECT_EQ(again.end(session.c_str(), "正常关闭"), QTTS_OK);
  EXPECT_EQ(again.fini(), QTTS_OK);
  again.Close();
  EXPECT_LE(ThreadCount(), threads_before + 1);
}

TEST(EngineLibraryTest, NullOutPointersAreAllowed) {
  EngineLibrary library;
  ASSERT_TRUE(library.Complete()) << dlerror();
  ASSERT_EQ(library.init(kConfig), QTTS_OK);
  const char* id = library.begin("ent=intp65,vcn=henry", nullptr);
  EXPECT_EQ(id, nullptr);
  EXPECT_EQ(library.get("tts-nobody", nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(library.fini(), QTTS_OK);
  library.Close();
}

}  // namespace

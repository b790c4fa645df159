// Putting the skin library in place and handing it a skin: the built-in images, the deployment
// into the run directory and the call into the library, with a fake in the library's place.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/skin/skin.h"
#include "outside/outside_functions.h"

using sorvelin::DeployOutcome;

// Registers DeployOutcome with Qt's meta-type system so that it can be held in a QVariant.
Q_DECLARE_METATYPE(DeployOutcome)

namespace {

// Copies a span of bytes into a QByteArray so that the embedded images can be compared with file
// contents by QCOMPARE.
QByteArray ToBytes(std::span<const unsigned char> block) {
  return QByteArray(reinterpret_cast<const char*>(block.data()),
                    static_cast<qsizetype>(block.size()));
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty image; tests that need a real file check for emptiness first.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the fake skin function saw at its one call.
struct AttachCall {
  // Every test that calls ApplySkin expects exactly one call here.
  int calls = 0;
  bool image_is_null = false;
  QByteArray image;
  // Kept so that a test can check that the image handed over is a separate copy and not the
  // program's own block.
  const unsigned char* address = nullptr;
  // Starts at -1 so that "never set" differs from the length 0 sent for skin numbers that have no
  // image.
  int length = -1;
  // Starts true, so only a call that passes a non-null password turns it false.
  bool password_is_null = true;
  QByteArray password;
  int a = -1;
  int b = -1;
  int c = -1;
  // Records whether the library file already existed at the moment of the call, which shows that
  // deployment happens before the attach.
  bool library_was_present = false;
};
// Globals because the fake is a plain function pointer with no context to carry; init resets both
// before each test.
AttachCall g_call;
QString g_library_path;

// Installed into the outside-function table in place of the library's attach function, it copies
// the image and password it receives so that the test can inspect them after the call returns.
int SORVELIN_OUTSIDE_CALL FakeAttach(const unsigned char* image, int length, const char* password,
                                     int a, int b, int c) {
  ++g_call.calls;
  g_call.image_is_null = image == nullptr;
  g_call.address = image;
  g_call.length = length;
  // For a null image or a length of 0, nothing is copied and the recorded image stays empty.
  if (image != nullptr && length > 0) {
    g_call.image = QByteArray(reinterpret_cast<const char*>(image), length);
  }
  g_call.password_is_null = password == nullptr;
  if (password != nullptr) {
    g_call.password = QByteArray(password);
  }
  g_call.a = a;
  g_call.b = b;
  g_call.c = c;
  g_call.library_was_present = QFileInfo::exists(g_library_path);
  return 4;  // the library's refusal, which the program ignores
}

// Lowers the largest file this process may write for as long as it lives, so that a write
// fails half way as on a full disk.
class FileSizeLimit {
 public:
  // Saves the current limits and ignores SIGXFSZ before lowering the limit, because the default
  // action of that signal ends the process; with it ignored, a write past the limit fails instead.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise it
    // back.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit before the handler, the reverse of the order in which the constructor set
  // them.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

}  // namespace

class SkinDeployTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function: points the table at the temporary run directory, resets the
  // recorded call and installs the fake.
  void init() {
    QVERIFY(run_directory_.isValid());
    sorvelin::OutsideFunctionTable::Instance().SetRunDirectory(
        QDir::toNativeSeparators(run_directory_.path()).toStdString());
    library_path_ = run_directory_.filePath(QStringLiteral("SkinH_EL.dll"));
    g_library_path = library_path_;
    g_call = {};
    sorvelin::OutsideFunctionTable::Instance().SetFake(sorvelin::OutsideFunction::kSkinHAttachRes,
                                                       reinterpret_cast<void*>(&FakeAttach));
  }

  // Removes the fake and empties the run directory, then recreates the folder so that the next
  // test's init finds it in place; QTemporaryDir deletes it when the object is destroyed.
  void cleanup() {
    sorvelin::OutsideFunctionTable::Instance().SetFake(sorvelin::OutsideFunction::kSkinHAttachRes,
                                                       nullptr);
    QDir(run_directory_.path()).removeRecursively();
    QDir().mkpath(run_directory_.path());
  }

  // Compares the embedded image with the library that the build placed in SORVELIN_RUN_DIR; the
  // emptiness check keeps a missing file from matching an empty image.
  void theBuiltInLibraryIsTheBuiltLibrary() {
    const QByteArray built =
        ReadAll(qEnvironmentVariable("SORVELIN_RUN_DIR") + QStringLiteral("/SkinH_EL.dll"));
    QVERIFY(!built.isEmpty());
    QCOMPARE(ToBytes(sorvelin::SkinLibraryImage()), built);
  }

  void aFreshRunDirectoryGetsAnIdenticalCopy() {
    sorvelin::DeploySkinLibrary();
    QCOMPARE(ReadAll(library_path_), ToBytes(sorvelin::SkinLibraryImage()));
    // Nothing else is left beside it, such as the temporary file it was written to.
    QCOMPARE(QDir(run_directory_.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("SkinH_EL.dll")});
    QVERIFY(QFileInfo(library_path_).isReadable());
  }

  void anExistingEntryStaysUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("file of another library") << "other";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("incomplete copy") << "incomplete";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a missing file") << "dangling link";
  }

  // Each row puts something at the library path first; DeployFileIfAbsent must report
  // kAlreadyPresent, and DeploySkinLibrary must leave the entry as it was, even when its content
  // is wrong, empty or cut short.
  void anExistingEntryStaysUntouched() {
    QFETCH(QString, kind);
    const QByteArray image = ToBytes(sorvelin::SkinLibraryImage());
    QByteArray content;
    if (kind == "other")
      content = "another library's bytes";
    // Half the image, as a copy that stopped part way would leave.
    if (kind == "incomplete")
      content = image.left(image.size() / 2);
    if (kind == "folder") {
      QVERIFY(QDir().mkpath(library_path_));
      QFile(library_path_ + "/inside").open(QIODevice::WriteOnly);
    } else if (kind == "dangling link") {
      // Creates a symbolic link to "gone", which never exists, so the name is taken by a link that
      // points nowhere.
      QVERIFY(QFile::link(run_directory_.filePath("gone"), library_path_));
    } else {
      QFile file(library_path_);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(content);
    }
    // Taken before deploying, to show afterwards that the file was not rewritten.
    const QDateTime modified = QFileInfo(library_path_).lastModified();

    QCOMPARE(
        sorvelin::DeployFileIfAbsent(library_path_.toStdString(), sorvelin::SkinLibraryImage()),
        DeployOutcome::kAlreadyPresent);
    sorvelin::DeploySkinLibrary();

    const QFileInfo after(library_path_);
    if (kind == "folder") {
      QVERIFY(after.isDir());
      QVERIFY(QFileInfo::exists(library_path_ + "/inside"));
    } else if (kind == "dangling link") {
      QVERIFY(after.isSymLink());
      // Deploying did not follow the link and create its target.
      QVERIFY(!QFileInfo::exists(run_directory_.filePath("gone")));
    } else {
      QCOMPARE(ReadAll(library_path_), content);
      QCOMPARE(after.lastModified(), modified);
    }
  }

  // The write stops after 4096 bytes; the limit is lifted at the end of the inner block, before
  // the checks and the second deploy.
  void aFailedWriteLeavesNothingBehind() {
    {
      FileSizeLimit limit(4096);
      QCOMPARE(
          sorvelin::DeployFileIfAbsent(library_path_.toStdString(), sorvelin::SkinLibraryImage()),
          DeployOutcome::kFailed);
    }
    // Neither a partial library nor a temporary file remains.
    QCOMPARE(QDir(run_directory_.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    // The next start finds no library and writes it whole.
    QCOMPARE(
        sorvelin::DeployFileIfAbsent(library_path_.toStdString(), sorvelin::SkinLibraryImage()),
        DeployOutcome::kWritten);
    QCOMPARE(ReadAll(library_path_), ToBytes(sorvelin::SkinLibraryImage()));
  }

  // Deploying into a run directory that does not exist must not create any part of its path.
  void aMissingRunDirectoryIsNotCreated() {
    const QString missing = run_directory_.filePath(QStringLiteral("no/such/folder"));
    sorvelin::OutsideFunctionTable::Instance().SetRunDirectory(missing.toStdString());
    sorvelin::DeploySkinLibrary();
    QVERIFY(!QFileInfo::exists(run_directory_.filePath(QStringLiteral("no"))));
  }

  // Rows cover both ends of the valid range, one step beyond each, and the extremes of int.
  void theSkinNumberChoosesTheImage_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("first") << 1;
    QTest::newRow("the start skin") << 17;
    QTest::newRow("last") << 33;
    QTest::newRow("zero") << 0;
    QTest::newRow("one past the last") << 34;
    QTest::newRow("negative") << -1;
    QTest::newRow("smallest int") << INT_MIN;
    QTest::newRow("largest int") << INT_MAX;
  }

  // For every number, ApplySkin calls the fake once with an empty but non-null password and three
  // zeros. A number outside 1..kSkinImageCount, such as 0 or 34, sends a null image of length 0; a
  // number inside it, such as 17, sends that image's bytes.
  void theSkinNumberChoosesTheImage() {
    QFETCH(int, number);
    sorvelin::ApplySkin(number);
    QCOMPARE(g_call.calls, 1);
    QVERIFY(g_call.library_was_present);
    QVERIFY(!g_call.password_is_null);
    QCOMPARE(g_call.password, QByteArray());
    QCOMPARE(g_call.a, 0);
    QCOMPARE(g_call.b, 0);
    QCOMPARE(g_call.c, 0);
    const std::span<const unsigned char> image = sorvelin::SkinImage(number);
    if (number < 1 || number > sorvelin::kSkinImageCount) {
      QVERIFY(image.empty());
      QVERIFY(g_call.image_is_null);
      QCOMPARE(g_call.length, 0);
    } else {
      QCOMPARE(g_call.length, static_cast<int>(image.size()));
      QCOMPARE(g_call.image, ToBytes(image));
      // A copy of its own, not the program's block.
      QVERIFY(g_call.address != image.data());
    }
  }

  // Deployment does not depend on the number having an image.
  void theLibraryIsDeployedEvenForANumberWithoutImage() {
    sorvelin::ApplySkin(0);
    QCOMPARE(ReadAll(library_path_), ToBytes(sorvelin::SkinLibraryImage()));
  }

 private:
  // Created once with the test object and reused by every test; cleanup empties it between tests.
  QTemporaryDir run_directory_;
  QString library_path_;
};

QTEST_GUILESS_MAIN(SkinDeployTest)
#include "skin_deploy_test.moc"

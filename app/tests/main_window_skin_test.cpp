// The skin applied at start: the first step of the window's created event, before the option
// lists are filled and the engine is initialised.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>

#include "app/skin/skin.h"
#include "window_fixture.h"

namespace sorvelin {
namespace {

// What the skin fake saw at its call: the image bytes, whether the password was an empty string,
// and how far start-up had got (items in the voice list, engine initialisations).
struct StartSkinCall {
  int calls = 0;
  QByteArray image;
  bool password_is_empty_text = false;
  // -1 marks "never recorded", which stays distinct from the 0 expected at the time of the call.
  int listed_items = -1;
  int engine_inits = -1;
};
// Globals, because the fakes are captureless lambdas converted to plain function pointers and
// cannot capture the test's state.
StartSkinCall g_call;
int g_engine_inits = 0;
const QComboBox* g_voice_list = nullptr;

TEST(StartSkinTest, SkinSeventeenIsAppliedBeforeTheListsAndTheEngine) {
  testing::InstallQuietEngine();
  auto& table = OutsideFunctionTable::Instance();
  table.SetFake(OutsideFunction::kQTTSInit, reinterpret_cast<void*>(+[](const char*) {
                  ++g_engine_inits;
                  return 0;
                }));
  table.SetFake(OutsideFunction::kSkinHAttachRes,
                reinterpret_cast<void*>(+[](const unsigned char* image, int length,
                                            const char* password, int, int, int) {
                  ++g_call.calls;
                  g_call.image = QByteArray(reinterpret_cast<const char*>(image), length);
                  // A null password does not count as empty text.
                  g_call.password_is_empty_text = password != nullptr && password[0] == '\0';
                  g_call.listed_items = g_voice_list->count();
                  g_call.engine_inits = g_engine_inits;
                  return 0;
                }));
  testing::TestWindow test_window;
  // Set before start-up, because the skin fake reads the list's count while start-up runs.
  g_voice_list = test_window.window.findChild<QComboBox*>(QStringLiteral("组合框_发音人"));
  ASSERT_NE(g_voice_list, nullptr);

  test_window.window.OnMainWindowCreated();

  const std::span<const unsigned char> start_skin = SkinImage(17);
  EXPECT_EQ(g_call.calls, 1);
  EXPECT_EQ(g_call.image, QByteArray(reinterpret_cast<const char*>(start_skin.data()),
                                     static_cast<qsizetype>(start_skin.size())));
  EXPECT_TRUE(g_call.password_is_empty_text);
  // When the skin was applied, the voice list was still empty and the engine had not been
  // initialised.
  EXPECT_EQ(g_call.listed_items, 0);
  EXPECT_EQ(g_call.engine_inits, 0);
  // Afterwards the list is filled and the engine initialised once, so the skin came first.
  EXPECT_GT(g_voice_list->count(), 0);
  EXPECT_EQ(g_engine_inits, 1);
}

}  // namespace
}  // namespace sorvelin

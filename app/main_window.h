// Sorvelin's one window: the text box, the synthesis settings, the start button, the save check
// box, two buttons about the program and its author, and the status bar. It owns the binding of
// events to routines; the routines' work lives in the settings and engine libraries.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/wrapping_button.h"
#include "pipeline/engine_connection.h"
#include "pipeline/synthesis_run.h"
#include "qt_adapters/combo_option_list.h"
#include "settings/settings_panel.h"
#include "wave/wave_player.h"

namespace sorvelin {

// What the window works with besides its controls.
struct MainWindowServices {
  EngineConnection& engine;
  WavePlayer& player;
  FileSaver& saver;
  std::string saved_file_path;
  std::chrono::milliseconds collect_timeout = std::chrono::milliseconds(kEngineTimeoutMs);
};

class MainWindow : public QWidget, public RunWindow {
  Q_OBJECT

 public:
  // The outer size, frame included where a window manager draws one.
  static constexpr int kOuterWidth = 475;
  static constexpr int kOuterHeight = 487;

  // Builds the window and its 28 controls, invisible, with every event bound to its routine.
  explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Shows the window in its normal state, centred on the primary screen.
  void ShowCentred();

  SettingsPanel& Settings() { return panel_; }

  // Replaces the text of the status bar's part; there is only part 0, other parts change nothing.
  void ShowStatusText(int part, const QString& text);
  QString StatusText() const;

  // What a synthesis run reads and writes.
  void ShowStatus(std::string_view text) override;
  std::string TextBoxContent() const override;
  bool SaveBoxTicked() const override;
  void LetPendingMessagesRun() override;
  const SynthesisRun& Run() const { return run_; }

  // The routines bound to the window's events.
  void OnMainWindowCreated();
  void OnMainWindowCanClose();
  void OnStartClicked();
  void OnRestoreDefaultsClicked();
  void OnSiteButtonClicked();
  void OnHintButtonClicked();
  void OnEngineTypeSelected();
  void OnAudioEncodingSelected();
  // The desktop session asks whether it may end (log-off or shutdown): the window's close
  // routine runs and the answer is yes, but the window stays open.
  void OnSessionEndQuery();

  // How the author's page is opened: the desktop's default handler, replaceable by tests.
  void SetUrlOpener(std::function<void(const QUrl&)> opener) { open_url_ = std::move(opener); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void BuildControls();
  void BindEvents();
  // Sizes the client area so that the outer size, frame included, is kOuterWidth x kOuterHeight.
  void FitFrame();
  void PlaceStatusBar();

  WrappingButton* hint_button_;           // 按钮2
  QPushButton* site_button_;              // 按钮1
  QCheckBox* save_box_;                   // 选择框1
  QStatusBar* status_bar_;                // 状态条1
  QLabel* status_part_;                   // its part 0
  QGroupBox* settings_group_;             // 分组框1
  QPushButton* restore_defaults_button_;  // 按钮_恢复默认
  QPlainTextEdit* text_box_;              // 编辑框1
  QPushButton* start_button_;             // 按钮_开始合成

  // The ten lists, as widgets and as option lists.
  ComboOptionList engine_type_, speaker_, speed_, volume_, text_type_, text_encoding_,
      background_sound_, audio_encoding_, audio_format_, compression_level_;
  SettingsPanel panel_;

  EngineConnection& engine_;
  SynthesisRun run_;
  std::function<void(const QUrl&)> open_url_;
  QSize fitted_frame_;
  // Set while the input that waited during a run is handled: start clicks then belong to it.
  bool dropping_start_clicks_ = false;
};

}  // namespace sorvelin

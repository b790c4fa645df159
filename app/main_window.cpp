/*
 * Builds and runs Sorvelin's fixed-size window. The constructor lays out the controls and the ten
 * settings lists, each list attached to its ComboOptionList, and then binds every signal to a
 * routine. OnMainWindowCreated must be called after construction to apply the skin, fill the lists
 * and start the engine. The window serves SynthesisRun as its RunWindow: the run reads the text
 * box and the save box, and writes the status bar. Escape in any of its widgets closes it, and
 * once a frame appears the client area shrinks so the outer size stays fixed.
 */
#include "app/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QScreen>
#include <QSessionManager>
#include <QStyledItemDelegate>

#include "app/author.h"
#include "app/font_matcher.h"
#include "app/skin/skin.h"
#include "pipeline/status_texts.h"

namespace sorvelin {
namespace {

// Rows of the open lists are one pixel taller than the platform's own.
class TallerRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Takes the style's own row height and adds one, so every row of an open list is one pixel
  // taller.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() + 1);
    return size;
  }
};

// A list is created 160 pixels tall: its 20-pixel field plus an open list of at most the rest.
constexpr int kListCreatedHeight = 160;
// Leaves 140 pixels, 160 minus 20, for the rows of an open list.
constexpr int kListFieldHeight = 20;

// Works on a copy of the widget's palette and sets it back, so only the one role changes.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// The parent owns the new widget, so it is deleted with the parent; the object name and geometry
// are set at once.
template <typename Widget>
Widget* Make(QWidget* parent, const char* name, const QRect& geometry) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(geometry);
  return widget;
}

// Every label is left-aligned, vertically centred and black, whatever the skin's window text
// colour.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const char* text) {
  auto* label = Make<QLabel>(parent, name, geometry);
  label->setText(QString::fromUtf8(text));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SetColour(label, QPalette::WindowText, Qt::black);
  return label;
}

// The visible row count follows from the row height. For example, rows 19 pixels tall give (160 -
// 20) / 19 = 7 rows. An empty list has no row 0, so the font height plus 3 stands in. Both max(1,
// ...) guards keep a zero height from dividing by zero and keep at least one row visible.
QComboBox* MakeList(QWidget* parent, const char* name, int x, int y, ComboOptionList& list) {
  auto* combo = Make<QComboBox>(parent, name, QRect(x, y, 114, kListFieldHeight));
  combo->setEditable(false);
  combo->setInsertPolicy(QComboBox::NoInsert);
  auto* delegate = new TallerRowDelegate(combo);
  combo->setItemDelegate(delegate);
  const int row_height = combo->view()->sizeHintForRow(0) > 0 ? combo->view()->sizeHintForRow(0)
                                                              : combo->fontMetrics().height() + 3;
  combo->setMaxVisibleItems(
      std::max(1, (kListCreatedHeight - kListFieldHeight) / std::max(1, row_height)));
  QPalette palette = combo->palette();
  // Field text is black on white whether the style paints the field as a text base or as a button.
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, Qt::black);
  }
  for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button}) {
    palette.setColor(role, Qt::white);
  }
  combo->setPalette(palette);
  list.Attach(combo);
  return combo;
}

// Stacks the controls of one parent so that each lies above the ones after it.
void StackInOrder(std::initializer_list<QWidget*> controls) {
  // Each lower() puts the control beneath all its siblings, so the last control listed ends at the
  // bottom. With a, b, c: a goes down, then b below a, then c below b, leaving a on top.
  for (QWidget* control : controls) {
    control->lower();
  }
}

}  // namespace

// The window flags give a title bar with a system menu, minimise and close, but no maximise.
// panel_ takes the ten lists, which are declared before it and so already exist. run_ gets this
// window as its RunWindow.
MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      panel_{engine_type_,   speaker_,          speed_,          volume_,       text_type_,
             text_encoding_, background_sound_, audio_encoding_, audio_format_, compression_level_},
      engine_(services.engine),
      run_(*this, panel_, services.engine, services.player, services.saver,
           std::move(services.saved_file_path), services.collect_timeout),
      open_url_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("Sorvelin - KadrulQQ:") + QLatin1String(kAuthorMessengerNumber) +
                 QLatin1Char(' '));
  setWindowIcon(QIcon(QStringLiteral(":/sorvelin/sorvelin-32.png")));
  // Set before the children exist, so every control that sets no font of its own uses this one.
  setFont(DefaultGuiFont());
  // First the outer size itself; FitFrame shrinks the client area once the window is shown and its
  // frame is known.
  setFixedSize(kOuterWidth, kOuterHeight);
  // BindEvents needs the widgets, and the lists' combos, that BuildControls creates.
  BuildControls();
  BindEvents();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
  // The group box must exist before the settings can be put into it; stacking and tab order
  // below restore the order in which the table of controls lists them.
  settings_group_ = new QGroupBox(this);

  hint_button_ = Make<WrappingButton>(this, "按钮2", QRect(368, 288, 96, 112));
  hint_button_->SetCaption(QStringLiteral("请先点击“保存语音文件”再输入文字,再点击“开始生成”"));
  hint_button_->setFont(ChineseFont(QStringLiteral("新宋体"), FontStyle::kSerif, 14, true));

  site_button_ = Make<QPushButton>(this, "按钮1", QRect(8, 400, 456, 32));
  site_button_->setText(QStringLiteral("请支持Mevirk 【KadrulQQ:") +
                        QLatin1String(kAuthorMessengerNumber) + QStringLiteral("】"));
  site_button_->setFont(ChineseFont(QStringLiteral("微软雅黑"), FontStyle::kSans, 20, true));

  save_box_ = Make<QCheckBox>(this, "选择框1", QRect(365, 240, 123, 32));
  save_box_->setText(QStringLiteral("保存语音文件"));
  save_box_->setFont(ChineseFont(QStringLiteral("宋体"), FontStyle::kSerif, 12, true));
  SetColour(save_box_, QPalette::WindowText, QColor(255, 0, 0));

  status_bar_ = new QStatusBar(this);
  status_bar_->setObjectName(QStringLiteral("状态条1"));
  status_bar_->setSizeGripEnabled(false);
  status_part_ = new QLabel(status_bar_);
  status_part_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  status_bar_->addWidget(status_part_, 1);

  // Controls placed in the group box take coordinates relative to the box, not to the window.
  QWidget* group = settings_group_;
  QLabel* label2 = MakeLabel(group, "标签2", QRect(8, 155, 49, 13), "压缩等级");
  QComboBox* levels = MakeList(group, "组合框_压缩等级", 61, 152, compression_level_);
  restore_defaults_button_ = Make<QPushButton>(group, "按钮_恢复默认", QRect(185, 151, 64, 22));
  restore_defaults_button_->setText(QStringLiteral("默认值"));
  QLabel* label10 = MakeLabel(group, "标签10", QRect(8, 102, 49, 13), "音频格式");
  QComboBox* formats = MakeList(group, "组合框_音频格式", 61, 99, audio_format_);
  QLabel* label9 = MakeLabel(group, "标签9", QRect(8, 129, 49, 13), "音频编码");
  QComboBox* encodings = MakeList(group, "组合框_音频编码", 61, 126, audio_encoding_);
  QLabel* label8 = MakeLabel(group, "标签8", QRect(194, 52, 34, 13), "背景音");
  QComboBox* background = MakeList(group, "组合框_背景音", 237, 49, background_sound_);
  QLabel* label7 = MakeLabel(group, "标签7", QRect(8, 50, 49, 13), "文本编码");
  QComboBox* text_encodings = MakeList(group, "组合框_文本编码", 61, 47, text_encoding_);
  QLabel* label6 = MakeLabel(group, "标签6", QRect(8, 76, 49, 13), "文本类型");
  QComboBox* text_types = MakeList(group, "组合框_文本类型", 61, 73, text_type_);
  QLabel* label5 = MakeLabel(group, "标签5", QRect(194, 27, 34, 13), "发音人");
  SetColour(label5, QPalette::WindowText, QColor(128, 0, 128));
  QComboBox* speakers = MakeList(group, "组合框_发音人", 237, 24, speaker_);
  QLabel* label4 = MakeLabel(group, "标签4", QRect(194, 102, 34, 13), "音量");
  QComboBox* volumes = MakeList(group, "组合框_音量", 237, 99, volume_);
  QLabel* label3 = MakeLabel(group, "标签3", QRect(194, 77, 34, 13), "语速");
  QComboBox* speeds = MakeList(group, "组合框_语速", 237, 74, speed_);
  QComboBox* engines = MakeList(group, "组合框_引擎类型", 61, 21, engine_type_);
  QLabel* label1 = MakeLabel(group, "标签1", QRect(8, 24, 49, 13), "引擎类型");
  SetColour(label1, QPalette::WindowText, QColor(128, 0, 0));

  settings_group_->setObjectName(QStringLiteral("分组框1"));
  settings_group_->setGeometry(7, 202, 360, 198);
  settings_group_->setTitle(QStringLiteral("生成设置"));

  text_box_ = Make<QPlainTextEdit>(this, "编辑框1", QRect(4, 7, 461, 185));
  text_box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_box_->setTabChangesFocus(true);
  text_box_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  QPalette text_palette = text_box_->palette();
  text_palette.setColor(QPalette::Text, QColor(255, 0, 255));
  text_palette.setColor(QPalette::Base, QColor(255, 255, 255));
  // The selection shows only while the box has the focus.
  text_palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(255, 255, 255));
  text_palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(255, 0, 255));
  text_box_->setPalette(text_palette);
  text_box_->setPlainText(QStringLiteral("请在这里输入要生成的文字\n"));
  text_box_->moveCursor(QTextCursor::Start);

  start_button_ = Make<QPushButton>(this, "按钮_开始合成", QRect(376, 208, 88, 24));
  start_button_->setText(QStringLiteral("开始生成"));
  start_button_->setFont(ChineseFont(QStringLiteral("宋体"), FontStyle::kSerif, 19, true));

  // None of the four buttons acts as a default button.
  for (QPushButton* button : {static_cast<QPushButton*>(hint_button_), site_button_,
                              restore_defaults_button_, start_button_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  // The hint button ends on top and the start button at the bottom of the window's direct
  // children.
  StackInOrder({hint_button_, site_button_, save_box_, status_bar_, settings_group_, text_box_,
                start_button_});
  StackInOrder({label2,     levels,         restore_defaults_button_,
                label10,    formats,        label9,
                encodings,  label8,         background,
                label7,     text_encodings, label6,
                text_types, label5,         speakers,
                label4,     volumes,        label3,
                speeds,     engines,        label1});

  // Each setTabOrder(a, b) puts b right after a, so chaining neighbours gives the full order: 16
  // stops, 15 calls.
  const QList<QWidget*> tab_stops = {
      hint_button_, site_button_, save_box_,  levels,         restore_defaults_button_,
      formats,      encodings,    background, text_encodings, text_types,
      speakers,     volumes,      speeds,     engines,        text_box_,
      start_button_};
  for (qsizetype i = 0; i + 1 < tab_stops.size(); ++i) {
    setTabOrder(tab_stops[i], tab_stops[i + 1]);
  }
  // Puts the status bar at the bottom now; resizeEvent keeps it there later.
  PlaceStatusBar();
}

void MainWindow::BindEvents() {
  // With this window as the connections' context, they end when it is destroyed.
  connect(start_button_, &QPushButton::clicked, this, [this] { OnStartClicked(); });
  connect(restore_defaults_button_, &QPushButton::clicked, this,
          [this] { OnRestoreDefaultsClicked(); });
  connect(site_button_, &QPushButton::clicked, this, [this] { OnSiteButtonClicked(); });
  connect(hint_button_, &QPushButton::clicked, this, [this] { OnHintButtonClicked(); });
  // A user's pick, also of the item already selected; a selection made by code emits nothing.
  // The routine runs after the list has finished handling the pick.
  connect(
      engine_type_.Combo(), &QComboBox::activated, this, [this] { OnEngineTypeSelected(); },
      Qt::QueuedConnection);
  connect(
      audio_encoding_.Combo(), &QComboBox::activated, this, [this] { OnAudioEncodingSelected(); },
      Qt::QueuedConnection);
  // The desktop session's request to save data before ending leads to the close routine.
  connect(qApp, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { OnSessionEndQuery(); });
  // The filter is on the whole application, so Escape is seen whichever widget has the focus.
  qApp->installEventFilter(this);
}

void MainWindow::ShowCentred() {
  // The outer size, not the client size, is centred. On a 1920x1080 screen at 0,0 the window goes
  // to x = (1920 - 475) / 2 = 722 and y = (1080 - 487) / 2 = 296.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.x() + (screen.width() - kOuterWidth) / 2,
       screen.y() + (screen.height() - kOuterHeight) / 2);
  showNormal();
}

void MainWindow::ShowStatusText(int part, const QString& text) {
  // The status bar has only part 0, so any other part number changes nothing.
  if (part != 0) {
    return;
  }
  status_part_->setText(text);
}

QString MainWindow::StatusText() const {
  return status_part_->text();
}

void MainWindow::ShowStatus(std::string_view text) {
  // The explicit length means the view needs no terminating null.
  ShowStatusText(0, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string MainWindow::TextBoxContent() const {
  // toRawText keeps the paragraph separator U+2029 and the line separator U+2028 instead of
  // newlines. Both become CRLF, so "ab", a new line and "c" come out as "ab\r\nc", and the result
  // is encoded as UTF-8.
  QString content = text_box_->document()->toRawText();
  content.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  content.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return content.toStdString();
}

bool MainWindow::SaveBoxTicked() const {
  return save_box_->isChecked();
}

void MainWindow::LetPendingMessagesRun() {
  // Handles the events already waiting and returns without blocking for more.
  QCoreApplication::processEvents();
}

void MainWindow::OnMainWindowCreated() {
  // The skin comes first, then the lists are filled, then the engine is started; the status bar
  // shows whether the engine started.
  ApplySkin(kStartSkin);
  FillOptionLists(panel_);
  ShowStatus(engine_.InitEngine() ? status::kConnected : status::kInitFailed);
}

void MainWindow::OnMainWindowCanClose() {
  // The engine is shut down only when EndSession returns 0; any other result leaves it running.
  if (engine_.EndSession() == 0) {
    engine_.ShutdownEngine();
  }
}

void MainWindow::OnStartClicked() {
  // A start click that waited through a run arrives here while the flag is set and is dropped.
  if (dropping_start_clicks_) {
    return;
  }
  run_.OnStartClicked();
  // A run lets window messages run only after pieces with data, so a click on the start button
  // made while the engine was silent is still waiting when the run ends. Such a click was made
  // during the run and is ignored like any other; everything else that waited is handled.
  dropping_start_clicks_ = true;
  // Handles the input that waited during the run while the flag is set.
  QCoreApplication::processEvents();
  dropping_start_clicks_ = false;
}

void MainWindow::OnRestoreDefaultsClicked() {
  // Resets every list of the panel to its default choice.
  ApplyDefaults(panel_);
}

void MainWindow::OnSiteButtonClicked() {
  // Goes through open_url_, which SetUrlOpener can replace.
  open_url_(QUrl(QString::fromUtf8(kAuthorPage)));
}

void MainWindow::OnHintButtonClicked() {}

void MainWindow::OnEngineTypeSelected() {
  // The qualified name reaches the free function, which the member of the same name would
  // otherwise hide.
  sorvelin::OnEngineTypeSelected(panel_);
}

void MainWindow::OnAudioEncodingSelected() {
  sorvelin::OnAudioEncodingSelected(panel_);
}

void MainWindow::OnSessionEndQuery() {
  // Runs the close routine but leaves the window open.
  OnMainWindowCanClose();
}

// Every close is accepted once the engine session has been ended.
void MainWindow::closeEvent(QCloseEvent* event) {
  OnMainWindowCanClose();
  event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only Shift, Ctrl and Alt keep Escape from closing the window. The window() test limits this to
  // widgets whose top-level window is this one, and returning true stops the key there.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto* widget = static_cast<QWidget*>(watched);
    constexpr Qt::KeyboardModifiers kBlocking =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (key->key() == Qt::Key_Escape && (key->modifiers() & kBlocking) == 0 &&
        widget->window() == this) {
      close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  // The base class handles the resize first; then the status bar is moved to the new bottom edge.
  QWidget::resizeEvent(event);
  PlaceStatusBar();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  // The window manager's frame may only be known once the window has moved, so the check happens
  // here.
  QWidget::moveEvent(event);
  FitFrame();
}

void MainWindow::FitFrame() {
  // For example, a frame that adds 16 by 39 pixels gives a client area of 459 by 448 pixels.
  const QSize frame = frameGeometry().size() - geometry().size();
  // When the frame is unchanged, the move below has already happened, and its own moveEvent stops
  // here. A hidden window has no frame worth measuring.
  if (frame == fitted_frame_ || !isVisible()) {
    return;
  }
  fitted_frame_ = frame;
  setFixedSize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.x() + (screen.width() - kOuterWidth) / 2,
       screen.y() + (screen.height() - kOuterHeight) / 2);
}

void MainWindow::PlaceStatusBar() {
  const int height = status_bar_->sizeHint().height();
  // The status bar spans the full width at the bottom, as tall as its size hint.
  status_bar_->setGeometry(0, this->height() - height, width(), height);
}

}  // namespace sorvelin

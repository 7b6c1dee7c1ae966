// Building and updating the widgets of one window from its snapshot, and turning the
// widgets' signals into the runtime's input calls.
#include "ui/qt/window_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cctype>

#include "images/picture_file.h"
#include "ui/events.h"
#include "ui/qt/list_view.h"
#include "ui/qt/page_painting.h"
#include "ui/qt/text_codec.h"

namespace kv::qt {
namespace {

// Guards a stretch in which the view changes its widgets itself.
class Applying {
 public:
  explicit Applying(int& counter) : counter_(counter) { ++counter_; }
  ~Applying() { --counter_; }

 private:
  int& counter_;
};

QFont FontFor(const FontDef& def, const QFont& base) {
  QFont f = base;
  if (def.face == "Arial") {
    f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
  }
  if (def.size > 0) f.setPointSize(def.size);
  if (def.style & FONT::Bold) f.setBold(true);
  if (def.style & FONT::Italic) f.setItalic(true);
  if (def.style & FONT::Underline) f.setUnderline(true);
  return f;
}

Units UnitsFor(const QFont& font) {
  QFontMetricsF m(font);
  double average =
      m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
      52.0;
  return {average / 4.0, m.height() / 8.0};
}

// The number of characters a string picture ("@s30") shows, 0 for other pictures.
int PictureLength(const std::string& picture) {
  if (picture.size() < 3 || picture[0] != '@' || std::tolower(picture[1]) != 's') return 0;
  return std::atoi(picture.c_str() + 2);
}

QKeySequence ShortcutFor(int keycode) {
  int key = keycode & 0xFF;
  int qt_key = 0;
  if (key >= 'A' && key <= 'Z') qt_key = Qt::Key_A + (key - 'A');
  if (key >= '0' && key <= '9') qt_key = Qt::Key_0 + (key - '0');
  if (key >= KEY::F1 && key < KEY::F1 + 12) qt_key = Qt::Key_F1 + (key - KEY::F1);
  if (key == KEY::Insert) qt_key = Qt::Key_Insert;
  if (key == KEY::Delete) qt_key = Qt::Key_Delete;
  if (!qt_key) return {};
  int mods = 0;
  if (keycode & KEY::Ctrl) mods |= Qt::CTRL;
  if (keycode & KEY::Shift) mods |= Qt::SHIFT;
  if (keycode & KEY::Alt) mods |= Qt::ALT;
  return QKeySequence(qt_key | mods);
}

// The sheet whose tab page `page` is (a page's parent is the sheet's page stack).
QTabWidget* SheetOf(QWidget* page) {
  QWidget* stack = page ? page->parentWidget() : nullptr;
  auto* sheet = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
  return sheet && sheet->indexOf(page) >= 0 ? sheet : nullptr;
}

// The label that shows an image control's picture (inside its scroll area, if any).
QLabel* ImageLabel(QWidget* w) {
  if (auto* area = qobject_cast<QScrollArea*>(w)) return qobject_cast<QLabel*>(area->widget());
  return qobject_cast<QLabel*>(w);
}

// A window's icon named by the desktop's icon theme ("folder-open"); a folder the theme
// does not have is the style's own folder. Other names (the program's .ICO names) give
// none, and the window keeps the program's icon.
QIcon WindowIcon(const std::string& name) {
  if (name.empty()) return {};
  QIcon fallback;
  if (name.rfind("folder", 0) == 0)
    fallback = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
  return QIcon::fromTheme(FromProgram(name), fallback);
}

// The eye on a masked entry's reveal button: the desktop's icon when its theme has one,
// else one drawn here.
QIcon RevealIcon() {
  QIcon icon = QIcon::fromTheme(QStringLiteral("view-reveal-symbolic"));
  if (!icon.isNull()) return icon;
  QPixmap eye(32, 32);
  eye.fill(Qt::transparent);
  QPainter p(&eye);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QApplication::palette().color(QPalette::WindowText), 2.5));
  QPainterPath lids;
  lids.moveTo(3, 16);
  lids.quadTo(16, 3, 29, 16);
  lids.quadTo(16, 29, 3, 16);
  p.drawPath(lids);
  p.setBrush(QApplication::palette().color(QPalette::WindowText));
  p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
  return QIcon(eye);
}

// A press on the reveal button shows the contents while it is held; a short click (let go
// within 400 ms) toggles them instead.
void AddRevealButton(QLineEdit* e, int window, int field) {
  QAction* reveal = e->addAction(RevealIcon(), QLineEdit::TrailingPosition);
  reveal->setObjectName(QStringLiteral("kv_reveal"));
  reveal->setToolTip(QStringLiteral("Show the password while held; click to keep it shown"));
  for (QObject* o : reveal->associatedObjects()) {
    auto* button = qobject_cast<QToolButton*>(o);
    if (!button) continue;
    auto* held = new QElapsedTimer;
    QObject::connect(button, &QObject::destroyed, [held] { delete held; });
    QObject::connect(button, &QToolButton::pressed, e, [e, window, field, held] {
      e->setProperty("kv_was_revealed", e->property("kv_revealed").toBool());
      held->start();
      InputReveal(window, field, true);
    });
    QObject::connect(button, &QToolButton::released, e, [e, window, field, held] {
      const bool was = e->property("kv_was_revealed").toBool();
      InputReveal(window, field, held->elapsed() < 400 ? !was : was);
    });
  }
}

const char* kWindowProperty = "kv_window";
const char* kFieldProperty = "kv_field";

}  // namespace

Qt::WindowFlags DialogFlags() {
  return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowCloseButtonHint;
}

WindowView::WindowView(const WindowSnapshot& s, WindowView* frame, WindowView* owner)
    : id_(s.id), kind_(s.kind), thread_(s.thread), frame_(frame) {
  Applying guard(applying_);
  QFont font = FontFor(s.font, QApplication::font());
  units_ = UnitsFor(font);
  switch (s.kind) {
    case WindowKind::kApplication: {
      auto* main = new QMainWindow;
      mdi_ = new QMdiArea(main);
      mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      main->setCentralWidget(mdi_);
      top_ = main;
      client_ = mdi_;
      break;
    }
    case WindowKind::kMdiChild: {
      auto* content = new QWidget;
      if (frame_ && frame_->mdi()) {
        area_ = frame_->mdi();
        sub_ = area_->addSubWindow(content);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        top_ = sub_;
      } else {
        top_ = content;
      }
      client_ = content;
      break;
    }
    case WindowKind::kWindow:
    case WindowKind::kReport: {
      // A free-standing window is a dialog to the window manager: transient for the
      // window it belongs to (kept above it), with a title and a close box but no minimize
      // button, and a maximize button only when its definition has one. Opened by a
      // thread that already shows a window, it is modal to that window, as the thread
      // serves only its newest window until that closes.
      QWidget* parent = owner ? owner->top() : frame_ ? frame_->top() : nullptr;
      Qt::WindowFlags flags = DialogFlags();
      if (s.maximize_box) flags |= Qt::WindowMaximizeButtonHint;
      // A window without a caption (the splash) has no frame and never takes the keyboard
      // focus: a person's first keys go to the window they were typing into.
      if (s.caption.empty())
        flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
      if (!s.menu.empty() || !s.status_zones.empty()) {
        // A window with a menu bar or a status bar: they go around its client area.
        auto* main = new QMainWindow(parent, flags);
        client_ = new QWidget(main);
        main->setCentralWidget(client_);
        top_ = main;
      } else {
        top_ = client_ = new QWidget(parent, flags);
      }
      if (s.caption.empty()) top_->setAttribute(Qt::WA_ShowWithoutActivating);
      if (s.system_modal)
        top_->setWindowModality(Qt::ApplicationModal);
      else if (owner)
        top_->setWindowModality(Qt::WindowModal);
      break;
    }
  }
  top_->setFont(font);
  client_->setFont(font);
  top_->setProperty(kWindowProperty, id_);
  client_->setProperty(kWindowProperty, id_);
  BuildMenu(s);
  if (!s.status_zones.empty() && main_window()) {
    for (int width : s.status_zones) {
      auto* label = new QLabel;
      label->setProperty(kWindowProperty, id_);
      label->setMinimumHeight(label->fontMetrics().height() + 4);
      if (width > 0) label->setMinimumWidth(static_cast<int>(width * units_.x));
      main_window()->statusBar()->addWidget(label, width > 0 ? 0 : 1);
      zones_.push_back(label);
    }
  }
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { InputTimer(id_); });
  if (s.kind != WindowKind::kApplication) BuildControls(s);
  SyncWindow(s);
}

WindowView::~WindowView() {
  closing_ = true;
  if (sub_ && area_) area_->removeSubWindow(sub_);
  if (top_) delete top_.data();
}

QMainWindow* WindowView::main_window() const {
  return qobject_cast<QMainWindow*>(top_.data());
}

QWidget* WindowView::Control(int field) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] == field && field != 0) return controls_[i].data();
  }
  return nullptr;
}

ControlKind WindowView::KindOf(int field) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] == field) return kinds_[i];
  }
  return ControlKind::kPrompt;
}

int WindowView::FieldOf(const QObject* widget) const {
  for (const QObject* o = widget; o; o = o->parent()) {
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].data() == o) return fields_[i];
    }
    if (o == top_ || o == client_) return 0;
  }
  return -1;
}

void WindowView::BuildMenu(const WindowSnapshot& s) {
  QMainWindow* main = main_window();
  if (!main) return;
  std::vector<QMenu*> menus(s.menu.size(), nullptr);
  for (size_t i = 0; i < s.menu.size(); ++i) {
    const MenuSnapshot& m = s.menu[i];
    QMenu* parent = m.parent > 0 ? menus[m.parent - 1] : nullptr;
    if (m.separator) {
      if (parent) parent->addSeparator();
      continue;
    }
    if (m.submenu) {
      QMenu* menu = parent ? parent->addMenu(FromProgram(m.text))
                           : main->menuBar()->addMenu(FromProgram(m.text));
      menu->menuAction()->setStatusTip(FromProgram(m.status));
      menus[i] = menu;
      if (m.field != 0) actions_[m.field] = menu->menuAction();
      if (m.window_list) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
      }
      continue;
    }
    QAction* action = parent ? parent->addAction(FromProgram(m.text))
                             : main->menuBar()->addAction(FromProgram(m.text));
    action->setStatusTip(FromProgram(m.status));
    if (m.hotkey) {
      // The runtime takes the hot key (it is offered to the program first); the menu
      // only shows it.
      action->setShortcut(ShortcutFor(m.hotkey));
      action->setShortcutContext(Qt::WidgetShortcut);
    }
    int field = m.field;
    connect(action, &QAction::triggered, this, [this, field] { InputAccepted(id_, field); });
    actions_[field] = action;
  }
}

void WindowView::FillWindowList(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    if (a->property("kv_window_list").toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  }
  if (!mdi_) return;
  QList<QMdiSubWindow*> subs = mdi_->subWindowList();
  if (subs.isEmpty()) return;
  QAction* sep = menu->addSeparator();
  sep->setProperty("kv_window_list", true);
  int n = 1;
  for (QMdiSubWindow* sub : subs) {
    QString text = QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle());
    QAction* a = menu->addAction(text);
    a->setProperty("kv_window_list", true);
    a->setCheckable(true);
    a->setChecked(sub == mdi_->activeSubWindow());
    QPointer<QMdiSubWindow> target = sub;
    connect(a, &QAction::triggered, this, [this, target] {
      if (target) mdi_->setActiveSubWindow(target);
    });
  }
}

void WindowView::BuildControls(const WindowSnapshot& s) {
  controls_.assign(s.controls.size(), nullptr);
  fields_.clear();
  kinds_.clear();
  parents_.clear();
  for (const ControlSnapshot& c : s.controls) {
    fields_.push_back(c.field);
    kinds_.push_back(c.kind);
    parents_.push_back(c.parent);
  }
  for (size_t i = 0; i < s.controls.size(); ++i) {
    int p = s.controls[i].parent;
    QWidget* parent = p > 0 && controls_[p - 1] ? controls_[p - 1].data() : client_.data();
    controls_[i] = MakeControl(s, i, parent);
  }
  // A prompt's mnemonic moves the focus to the control after it.
  for (size_t i = 0; i < s.controls.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(controls_[i].data());
    if (!label || s.controls[i].kind != ControlKind::kPrompt) continue;
    for (size_t j = i + 1; j < s.controls.size(); ++j) {
      if (TakesInput(s.controls[j].kind) || s.controls[j].kind == ControlKind::kList) {
        label->setBuddy(controls_[j]);
        break;
      }
    }
  }
  for (size_t i = 0; i < s.controls.size(); ++i)
    Place(s, i);
}

void WindowView::RebuildControls(const WindowSnapshot& s) {
  Applying guard(applying_);
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (parents_[i] == 0 && controls_[i]) delete controls_[i].data();
  }
  controls_.clear();
  BuildControls(s);
  for (size_t i = 0; i < s.controls.size(); ++i)
    if (controls_[i]) controls_[i]->setVisible(!s.controls[i].hidden);
}

QWidget* WindowView::MakeControl(const WindowSnapshot& s, size_t index, QWidget* parent) {
  const ControlSnapshot& c = s.controls[index];
  const int window = id_;
  const int field = c.field;
  QWidget* w = nullptr;
  // A tab page belongs to its sheet; a radio button to its option group.
  if (c.kind == ControlKind::kTab) {
    auto* sheet = qobject_cast<QTabWidget*>(parent);
    auto* page = new QWidget;
    if (sheet) sheet->addTab(page, FromProgram(c.text));
    w = page;
  } else {
    switch (c.kind) {
      case ControlKind::kButton: {
        auto* b = new QPushButton(parent);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [window, field] { InputAccepted(window, field); });
        w = b;
        break;
      }
      case ControlKind::kCheck: {
        auto* b = new QCheckBox(parent);
        connect(b, &QCheckBox::clicked, this, [this, window, field](bool on) {
          if (applying()) return;
          InputValue(window, field, on ? "1" : "0");
          InputAccepted(window, field);
        });
        w = b;
        break;
      }
      case ControlKind::kOption: {
        auto* box = new QGroupBox(parent);
        auto* group = new QButtonGroup(box);
        group->setObjectName(QStringLiteral("kv_radios"));
        connect(group, &QButtonGroup::idClicked, this, [this, window, field](int n) {
          if (applying()) return;
          InputValue(window, field, std::to_string(n));
          InputAccepted(window, field);
        });
        w = box;
        break;
      }
      case ControlKind::kRadio: {
        auto* r = new QRadioButton(parent);
        if (auto* group =
                parent ? parent->findChild<QButtonGroup*>(QStringLiteral("kv_radios")) : nullptr) {
          group->addButton(r, static_cast<int>(group->buttons().size()) + 1);
        }
        w = r;
        break;
      }
      case ControlKind::kGroup:
        w = new QGroupBox(parent);
        break;
      case ControlKind::kPrompt:
      case ControlKind::kString:
        w = new QLabel(parent);
        break;
      case ControlKind::kEntry: {
        auto* e = new QLineEdit(parent);
        const int shown = PictureLength(c.picture);
        const int limit =
            c.max_length > 0 && (shown == 0 || c.max_length < shown) ? c.max_length : shown;
        e->setValidator(new Cp1252Validator(limit, e));
        e->setDragEnabled(c.drag_drop);
        if (c.masked) AddRevealButton(e, window, field);
        connect(e, &QLineEdit::textEdited, this, [window, field, e](const QString& text) {
          e->setProperty("kv_dirty", true);
          InputValue(window, field, ToProgram(text));
        });
        connect(e, &QLineEdit::editingFinished, this, [window, field, e] {
          if (!e->property("kv_dirty").toBool()) return;
          e->setProperty("kv_dirty", false);
          InputAccepted(window, field);
        });
        w = e;
        break;
      }
      case ControlKind::kText: {
        auto* t = new QPlainTextEdit(parent);
        t->setTabChangesFocus(true);  // Tab moves on, as out of every other field
        const int limit = c.max_length;
        connect(t, &QPlainTextEdit::textChanged, this, [this, window, field, t, limit] {
          if (applying()) return;
          QString text = t->toPlainText();
          if (limit > 0 && text.size() > limit) {
            // Typed or pasted past the limit: what does not fit is taken out again where it
            // went in, just before the cursor.
            Applying guard(applying_);
            QTextCursor cursor = t->textCursor();
            const int over = static_cast<int>(text.size()) - limit;
            const int at = std::max(0, cursor.position() - over);
            cursor.setPosition(at);
            cursor.setPosition(at + over, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            t->setTextCursor(cursor);
            text = t->toPlainText();
            QApplication::beep();
          }
          t->setProperty("kv_dirty", true);
          InputValue(window, field, ToProgram(text));
        });
        w = t;
        break;
      }
      case ControlKind::kList: {
        auto* list = new ListView(window, field, parent);
        connect(list, &QTreeWidget::currentItemChanged, this,
                [this, window, field, list](QTreeWidgetItem* item) {
                  if (applying() || !item) return;
                  InputValue(window, field, std::to_string(list->indexOfTopLevelItem(item) + 1));
                  InputEvent(window, EVENT::NewSelection, field);
                });
        w = list;
        break;
      }
      case ControlKind::kDrop: {
        auto* combo = new QComboBox(parent);
        connect(combo, &QComboBox::activated, this, [this, window, field, combo](int) {
          if (applying()) return;
          InputValue(window, field, ToProgram(combo->currentText()));
          InputAccepted(window, field);
        });
        w = combo;
        break;
      }
      case ControlKind::kSheet: {
        auto* sheet = new QTabWidget(parent);
        connect(sheet, &QTabWidget::currentChanged, this, [this, window, field](int i) {
          if (applying() || i < 0) return;
          InputValue(window, field, std::to_string(i + 1));
          InputEvent(window, EVENT::NewSelection, field);
        });
        w = sheet;
        break;
      }
      case ControlKind::kProgress:
        w = new QProgressBar(parent);
        break;
      case ControlKind::kSpin: {
        auto* spin = new QSpinBox(parent);
        connect(spin, &QSpinBox::valueChanged, this, [this, window, field](int v) {
          if (applying()) return;
          InputValue(window, field, std::to_string(v));
          InputEvent(window, EVENT::NewSelection, field);
        });
        connect(spin, &QSpinBox::editingFinished, this, [this, window, field] {
          if (applying()) return;
          InputAccepted(window, field);
        });
        w = spin;
        break;
      }
      case ControlKind::kImage: {
        auto* label = new QLabel(parent);
        label->setAlignment(Qt::AlignCenter);
        w = label;
        if (c.scroll) {
          // A picture larger than the window scrolls inside the part of it that shows.
          auto* area = new QScrollArea(parent);
          area->setFrameShape(QFrame::NoFrame);
          area->setWidget(label);
          area->setWidgetResizable(false);
          w = area;
        }
        break;
      }
      case ControlKind::kLine: {
        auto* line = new QFrame(parent);
        line->setFrameShape(c.at.height > c.at.width ? QFrame::VLine : QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        w = line;
        break;
      }
      case ControlKind::kBox:
      case ControlKind::kEllipse: {
        auto* box = new QFrame(parent);
        box->setFrameShape(QFrame::Box);
        w = box;
        break;
      }
      case ControlKind::kToolBar:
        w = new QToolBar(parent);
        break;
      case ControlKind::kTab:
        break;
    }
  }
  w->setProperty(kWindowProperty, window);
  w->setProperty(kFieldProperty, field);
  if (c.drag_drop) w->setProperty("kv_drag_drop", true);
  if (c.font.size > 0 || !c.font.face.empty() || c.font.style)
    w->setFont(FontFor(c.font, client_->font()));
  FillControl(c, w);
  return w;
}

void WindowView::Place(const WindowSnapshot& s, size_t index) {
  const ControlSnapshot& c = s.controls[index];
  QWidget* w = controls_[index].data();
  if (!w || c.kind == ControlKind::kTab) return;
  QRect r = ToPixels(c.at);
  QSize hint = w->sizeHint();
  if (c.at.width <= 0) r.setWidth(hint.width());
  if (c.at.height <= 0) r.setHeight(hint.height());
  // Positions are relative to the window's client area; a control inside a container
  // is placed relative to the container.
  QWidget* parent = w->parentWidget();
  if (parent && parent != client_) {
    QPoint origin = parent->mapTo(client_, QPoint(0, 0));
    if (QTabWidget* sheet = SheetOf(parent)) {
      // A tab page may not be laid out yet: its area starts below the sheet's tab bar.
      origin =
          sheet->mapTo(client_, QPoint(0, 0)) + QPoint(2, sheet->tabBar()->sizeHint().height() + 2);
    }
    r.translate(-origin);
  }
  if (auto* area = qobject_cast<QScrollArea*>(w)) {
    // The picture keeps its size; the area takes what the window has room for.
    if (area->widget()) area->widget()->resize(r.size());
    QRect room = client_->rect();
    r.setWidth(std::max(0, std::min(r.width(), room.width() - r.x())));
    r.setHeight(std::max(0, std::min(r.height(), room.height() - r.y())));
  }
  w->setGeometry(r);
}

void WindowView::FillControl(const ControlSnapshot& c, QWidget* w) {
  Applying guard(applying_);
  QSignalBlocker block(w);
  QString text = FromProgram(c.text);
  QString value = FromProgram(c.value);
  w->setEnabled(!c.disabled);
  w->setToolTip(FromProgram(c.tip));
  w->setStatusTip(FromProgram(c.status));
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    b->setText(text);
    b->setDefault(c.default_button);
  } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
    b->setText(text);
    b->setChecked(c.value == "1");
  } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
    r->setText(text);
  } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
    box->setTitle(text);
    if (auto* group = box->findChild<QButtonGroup*>(QStringLiteral("kv_radios"))) {
      QAbstractButton* chosen = group->button(std::atoi(c.value.c_str()));
      if (chosen) {
        chosen->setChecked(true);
      } else if (QAbstractButton* on = group->checkedButton()) {
        group->setExclusive(false);
        on->setChecked(false);
        group->setExclusive(true);
      }
    }
  } else if (auto* label = ImageLabel(w); label && c.kind == ControlKind::kImage) {
    // The picture is decoded again only when the control names another one; a report
    // page is drawn again at each new size.
    QSize size = ToPixels(c.at).size();
    bool page = qt::IsPageFile(c.text);
    QString key =
        page ? text + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height()) : text;
    if (label->property("kv_picture").toString() != key) {
      label->setProperty("kv_picture", key);
      QImage picture = page ? qt::PageFileImage(c.text, size) : LoadPicture(c.text);
      if (picture.isNull()) {
        label->clear();
      } else {
        label->setPixmap(QPixmap::fromImage(picture));
      }
    }
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(c.kind == ControlKind::kString && !c.value.empty() ? value : text);
    if (c.kind == ControlKind::kString) label->setTextFormat(Qt::PlainText);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->text() != value) e->setText(value);
    e->setReadOnly(c.read_only);
    e->setProperty("kv_dirty", false);
    if (c.masked) {
      e->setEchoMode(c.revealed ? QLineEdit::Normal : QLineEdit::Password);
      e->setProperty("kv_revealed", c.revealed);
    }
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    if (t->toPlainText() != value) t->setPlainText(value);
    t->setReadOnly(c.read_only);
    t->setProperty("kv_dirty", false);
  } else if (auto* list = qobject_cast<ListView*>(w)) {
    list->Fill(c);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->clear();
    for (const std::string& item : c.items)
      combo->addItem(FromProgram(item));
    int at = combo->findText(value);
    if (at >= 0) combo->setCurrentIndex(at);
  } else if (auto* sheet = qobject_cast<QTabWidget*>(w)) {
    int tab = std::atoi(c.value.c_str());
    if (tab >= 1 && tab <= sheet->count()) sheet->setCurrentIndex(tab - 1);
  } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
    bar->setRange(c.range_low, c.range_high > c.range_low ? c.range_high : 100);
    bar->setValue(std::atoi(c.value.c_str()));
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    if (c.range_low < c.range_high) {
      spin->setRange(c.range_low, c.range_high);
    } else {
      spin->setRange(-999999999, 999999999);
    }
    spin->setValue(std::atoi(c.value.c_str()));
  }
  if (c.kind == ControlKind::kTab) {
    if (QTabWidget* sheet = SheetOf(w)) {
      int at = sheet->indexOf(w);
      sheet->setTabText(at, text);
      sheet->setTabEnabled(at, !c.disabled);
    }
  } else {
    w->setVisible(!c.hidden);
  }
}

QRect WindowView::ToPixels(const Rect& r) const {
  return QRect(static_cast<int>(r.x * units_.x + 0.5), static_cast<int>(r.y * units_.y + 0.5),
               static_cast<int>(r.width * units_.x + 0.5),
               static_cast<int>(r.height * units_.y + 0.5));
}

Rect WindowView::ToUnits(const QRect& r) const {
  return {static_cast<int>(r.x() / units_.x + 0.5), static_cast<int>(r.y() / units_.y + 0.5),
          static_cast<int>(r.width() / units_.x + 0.5),
          static_cast<int>(r.height() / units_.y + 0.5)};
}

void WindowView::SyncWindow(const WindowSnapshot& s) {
  Applying guard(applying_);
  if (!top_) return;
  QString caption = FromProgram(s.caption);
  top_->setWindowTitle(caption);
  if (QIcon icon = WindowIcon(s.icon); !icon.isNull()) top_->setWindowIcon(icon);
  if (sub_) sub_->setWindowTitle(caption);
  top_->setEnabled(s.enabled);
  ApplyPlacement(s);
  for (size_t i = 0; i < zones_.size() && i < s.status_texts.size(); ++i)
    if (zones_[i]) zones_[i]->setText(FromProgram(s.status_texts[i]));
  if (s.timer > 0) {
    if (!timer_->isActive() || timer_->interval() != s.timer * 10) timer_->start(s.timer * 10);
  } else {
    timer_->stop();
  }
}

// The model holds the normal placement and the state. A normal window is sized and moved
// to it; a maximized or minimized one is left to the state, and showNormal() brings it
// back to the placement it had (which is the model's, the model then saying so too).
void WindowView::ApplyPlacement(const WindowSnapshot& s) {
  bool normal = !s.maximized && !s.iconized;
  if (shown_ && normal && (top_->isMaximized() || top_->isMinimized())) top_->showNormal();
  QRect r = ToPixels(s.at);
  if (normal || !shown_) {
    if (r.width() > 0 && r.height() > 0) SetClientSize(r.size(), s.resizable);
    // Position 0, 0 is no position: the desktop (or the MDI area) places the window.
    if (s.at.x != 0 || s.at.y != 0) top_->move(r.topLeft());
  }
  if (!normal && !s.resizable) {
    // A fixed-size window can still be maximized by the program.
    top_->setMinimumSize(0, 0);
    top_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (shown_) {
    if (s.maximized && !top_->isMaximized()) top_->showMaximized();
    if (s.iconized && !top_->isMinimized()) top_->showMinimized();
  }
  was_maximized_ = s.maximized;
  was_iconized_ = s.iconized;
}

// The model's size is the client area's (the MDI area of the frame, the contents of an
// MDI child); the decorations around it are added.
void WindowView::SetClientSize(QSize size, bool resizable) {
  top_->setMinimumSize(0, 0);
  top_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  QSize outer = size;
  if (client_ != top_) {
    if (QLayout* layout = top_->layout()) layout->activate();
    outer += top_->size() - client_->size();
  }
  if (resizable) {
    top_->resize(outer);
  } else {
    top_->setFixedSize(outer);
  }
  if (QLayout* layout = top_->layout()) layout->activate();
}

void WindowView::SyncControl(const WindowSnapshot& s, int field) {
  for (size_t i = 0; i < s.controls.size() && i < controls_.size(); ++i) {
    if (!controls_[i]) continue;
    if (s.controls[i].strength_of == field && field != 0) {
      FillControl(s.controls[i], controls_[i]);  // the strength line follows its entry
      continue;
    }
    if (s.controls[i].field != field) continue;
    FillControl(s.controls[i], controls_[i]);
    Applying guard(applying_);
    Place(s, i);
  }
}

void WindowView::SyncMenu(const WindowSnapshot& s, int field) {
  const MenuSnapshot* m = s.MenuItem(field);
  auto it = actions_.find(field);
  if (!m || it == actions_.end() || !it->second) return;
  it->second->setText(FromProgram(m->text));
  it->second->setEnabled(m->enabled);
  it->second->setStatusTip(FromProgram(m->status));
  if (m->checked) it->second->setCheckable(true);
  it->second->setChecked(m->checked);
}

void WindowView::Focus(int field) {
  QWidget* w = Control(field);
  if (!w) return;
  // Bring the control's tab to the front first.
  for (QWidget* p = w->parentWidget(); p && p != client_; p = p->parentWidget()) {
    if (QTabWidget* sheet = SheetOf(p)) {
      Applying guard(applying_);
      sheet->setCurrentIndex(sheet->indexOf(p));
    }
  }
  w->setFocus(Qt::OtherFocusReason);
}

void WindowView::Show(const WindowSnapshot& s) {
  if (!top_) return;
  Applying guard(applying_);
  if (kind_ == WindowKind::kWindow && s.at.x == 0 && s.at.y == 0) {
    // Without a position of its own: centred over the frame; a window without a caption
    // (the splash) on the screen.
    QWidget* over = frame_ && !top_->windowTitle().isEmpty() ? frame_->top() : nullptr;
    QRect area = over ? over->geometry() : QApplication::primaryScreen()->availableGeometry();
    QRect mine(QPoint(0, 0), top_->size());
    mine.moveCenter(area.center());
    top_->move(mine.topLeft());
  }
  top_->show();
  if (sub_) sub_->show();
  shown_ = true;
  if (s.maximized) top_->showMaximized();
  if (s.iconized) top_->showMinimized();
  if (!top_->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) top_->activateWindow();
  top_->raise();
}

void WindowView::Arrange(StdAction action) {
  if (!mdi_) return;
  switch (action) {
    case StdAction::kTile:
      mdi_->tileSubWindows();
      break;
    case StdAction::kCascade:
      mdi_->cascadeSubWindows();
      break;
    case StdAction::kArrangeIcons: {
      // Minimized windows in a row along the bottom of the client area.
      int x = 0;
      for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->isMinimized()) continue;
        QSize size = sub->size();
        sub->move(x, mdi_->viewport()->height() - size.height());
        x += size.width();
      }
      break;
    }
    default:
      break;
  }
}

void WindowView::ReportPlacement(bool moved, bool sized) {
  if (applying() || !top_ || !shown_) return;
  bool maximized = top_->isMaximized();
  bool iconized = top_->isMinimized();
  // The position of the whole window (its frame's corner, as move() takes it), the size
  // of its client area.
  InputPlacement(id_, ToUnits(QRect(top_->pos(), client_->size())), maximized, iconized);
  if (maximized != was_maximized_ || iconized != was_iconized_) {
    InputEvent(id_, maximized ? EVENT::Maximized : iconized ? EVENT::Iconized : EVENT::Restored);
    was_maximized_ = maximized;
    was_iconized_ = iconized;
  }
  if (sized) InputEvent(id_, EVENT::Sized);
  if (moved) InputEvent(id_, EVENT::Moved);
}

}  // namespace kv::qt

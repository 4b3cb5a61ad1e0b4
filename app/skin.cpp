#include "app/skin.h"

#include <QAbstractScrollArea>
#include <QByteArrayView>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVariant>
#include <QWidget>
#include <array>
#include <initializer_list>
#include <utility>

namespace {

// Dynamic properties: the control's tag, the kind the skin draws it as, and a mark on widgets
// whose styled background the skin switched on.
constexpr char kTagProperty[] = "tag";
constexpr char kKindProperty[] = "skinKind";
constexpr char kStyledBackgroundProperty[] = "skinStyledBackground";
// On edit boxes: "box" for one drawn with a frame, which gets the skin's framed white box; "none"
// for one without, which keeps its own base colour and stays without a border.
constexpr char kFrameProperty[] = "skinFrame";
// On widgets inside a control with a style sheet of its own: which of the skin's font rules gives
// them the font they inherit. Under a style sheet on an ancestor, Qt resolves such a widget's font
// against the application's font instead of its parent's, so the window's font would be lost.
constexpr char kFontProperty[] = "skinFont";

constexpr std::array<const char*, kSkinControlCount> kKindNames = {
    "mainmenu", "popupmenu", "toolbar",   "controlbar", "combo",    "checkbox",    "radiobutton",
    "progress", "scrollbar", "edit",      "button",     "bitbtn",   "speedbutton", "spin",
    "panel",    "groupbox",  "statusbar", "tab",        "trackbar", "systemmenu"};

QByteArrayView Unqualified(const char* className) {
    QByteArrayView name(className);
    const qsizetype colons = name.lastIndexOf(QByteArrayView("::"));
    return colons < 0 ? name : name.sliced(colons + 2);
}

// Window classes of the program's own control set that are drawn as a skinnable kind.
std::optional<SkinControl> CustomKind(QByteArrayView name) {
    static const std::pair<const char*, SkinControl> table[] = {
        {"TStatusBar", SkinControl::xcStatusBar},   {"TPageControl", SkinControl::xcTab},
        {"TTabControl", SkinControl::xcTab},        {"TPanel", SkinControl::xcPanel},
        {"TControlBar", SkinControl::xcControlbar},
    };
    for (const auto& [n, kind] : table)
        if (name == QByteArrayView(n)) return kind;
    return std::nullopt;
}

// The Qt classes drawn as a skinnable kind. Only the most derived Qt class of a widget counts, so
// a QLabel (a QFrame) is not a panel and a QTextBrowser is not an edit box.
std::optional<SkinControl> QtKind(QByteArrayView name, const QWidget* w) {
    static const std::pair<const char*, SkinControl> table[] = {
        {"QMenuBar", SkinControl::xcMainMenu},     {"QMenu", SkinControl::xcPopupMenu},
        {"QComboBox", SkinControl::xcCombo},       {"QFontComboBox", SkinControl::xcCombo},
        {"QCheckBox", SkinControl::xcCheckBox},    {"QRadioButton", SkinControl::xcRadioButton},
        {"QProgressBar", SkinControl::xcProgress}, {"QScrollBar", SkinControl::xcScrollbar},
        {"QLineEdit", SkinControl::xcEdit},        {"QPlainTextEdit", SkinControl::xcEdit},
        {"QTextEdit", SkinControl::xcEdit},        {"QToolButton", SkinControl::xcSpeedButton},
        {"QSpinBox", SkinControl::xcSpin},         {"QDoubleSpinBox", SkinControl::xcSpin},
        {"QDateTimeEdit", SkinControl::xcSpin},    {"QDateEdit", SkinControl::xcSpin},
        {"QTimeEdit", SkinControl::xcSpin},        {"QFrame", SkinControl::xcPanel},
        {"QGroupBox", SkinControl::xcGroupBox},    {"QStatusBar", SkinControl::xcStatusBar},
        {"QTabWidget", SkinControl::xcTab},        {"QTabBar", SkinControl::xcTab},
        {"QSlider", SkinControl::xcTrackBar},
    };
    if (name == QByteArrayView("QPushButton")) {
        const auto* button = static_cast<const QPushButton*>(w);
        return button->icon().isNull() ? SkinControl::xcButton : SkinControl::xcBitBtn;
    }
    if (name == QByteArrayView("QToolBar"))
        return qobject_cast<const QMainWindow*>(w->parentWidget()) ? SkinControl::xcControlbar
                                                                   : SkinControl::xcToolbar;
    for (const auto& [n, kind] : table)
        if (name == QByteArrayView(n)) return kind;
    return std::nullopt;
}

// The kind of the widget's own class, ignoring where it sits.
std::optional<SkinControl> ClassKind(const QWidget* w) {
    for (const QMetaObject* m = w->metaObject(); m != nullptr; m = m->superClass()) {
        const QByteArrayView name = Unqualified(m->className());
        if (name.startsWith('Q')) return QtKind(name, w);
        if (auto kind = CustomKind(name)) return kind;
    }
    return std::nullopt;
}

bool IsScrollBarOf(const QWidget* bar, const QAbstractScrollArea* area) {
    return area->horizontalScrollBar() == bar || area->verticalScrollBar() == bar;
}

// The compound control a widget is a part of, if any.
const QWidget* OwnerOf(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (parent == nullptr || w->isWindow()) return nullptr;
    if (qobject_cast<const QScrollBar*>(w)) {
        for (const QWidget* p = parent; p != nullptr; p = p->parentWidget()) {
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
                return IsScrollBarOf(w, area) ? area : nullptr;
        }
        return nullptr;
    }
    const auto parentKind = ClassKind(parent);
    auto parentIs = [&](std::initializer_list<SkinControl> kinds) {
        if (!parentKind) return false;
        for (SkinControl k : kinds)
            if (*parentKind == k) return true;
        return false;
    };
    using enum SkinControl;
    if (w->inherits("QTabBar")) return parentIs({xcTab}) ? parent : nullptr;
    if (w->inherits("QLineEdit")) return parentIs({xcCombo, xcSpin}) ? parent : nullptr;
    if (w->inherits("QToolButton")) {
        // A tool bar's buttons, a tab bar's scroll arrows, a menu bar's extension button and an
        // edit box's clear button.
        if (parentIs({xcToolbar, xcControlbar, xcTab, xcMainMenu, xcEdit, xcCombo, xcSpin}))
            return parent;
    }
    return nullptr;
}

// Parts drawn through their owner's rules, which carry no kind of their own in the sheet.
bool DrawnByOwner(const QWidget* w, const QWidget* owner) {
    if (owner == nullptr) return false;
    if (qobject_cast<const QScrollBar*>(w) || w->inherits("QTabBar")) return false;
    return !(w->inherits("QToolButton") && qobject_cast<const QToolBar*>(owner));
}

bool Frameless(const QWidget* w) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->hasFrame();
    if (const auto* frame = qobject_cast<const QFrame*>(w))
        return frame->frameShape() == QFrame::NoFrame;
    return false;
}

// The outermost widget below the root, from w up, that carries a style sheet of its own.
const QWidget* OwnSheetHolder(const QWidget* w, const QWidget* root) {
    const QWidget* holder = nullptr;
    for (const QWidget* p = w; p != nullptr && p != root && !p->isWindow(); p = p->parentWidget())
        if (!p->styleSheet().isEmpty()) holder = p;
    return holder;
}

QString FontRule(int index, const QFont& font) {
    QString family = font.families().value(0, font.family());
    family.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    family.replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QString size = font.pixelSize() > 0 ? QStringLiteral("%1px").arg(font.pixelSize())
                                              : QStringLiteral("%1pt").arg(font.pointSizeF());
    return QStringLiteral(
               "*[%1=\"%2\"] { font-family: \"%3\"; font-size: %4; font-weight: %5; "
               "font-style: %6; }\n")
        .arg(QLatin1String(kFontProperty))
        .arg(index)
        .arg(family, size)
        .arg(static_cast<int>(font.weight()))
        .arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
}

int TagOf(const QWidget* w) { return w->property(kTagProperty).toInt(); }

// Whether the widget's own class is a plain QWidget that paints itself: it only gets a styled
// background when asked to.
bool NeedsStyledBackground(const QWidget* w) {
    for (const QMetaObject* m = w->metaObject(); m != nullptr; m = m->superClass()) {
        const QByteArrayView name = Unqualified(m->className());
        if (name.startsWith('Q')) return name == QByteArrayView("QWidget");
    }
    return false;
}

constexpr char kBeginMark[] = "/* skin begin */";
constexpr char kEndMark[] = "/* skin end */";

QString WithoutSkin(QString sheet) {
    const qsizetype begin = sheet.indexOf(QLatin1String(kBeginMark));
    if (begin < 0) return sheet;
    const qsizetype end = sheet.indexOf(QLatin1String(kEndMark), begin);
    const qsizetype stop = end < 0 ? sheet.size() : end + qsizetype(sizeof kEndMark - 1);
    sheet.remove(begin, stop - begin);
    return sheet.trimmed();
}

}  // namespace

QString SkinKindName(SkinControl kind) {
    return QString::fromLatin1(kKindNames.at(static_cast<std::size_t>(kind)));
}

SkinData::SkinData() {
    // Other control sets' classes and the kind they are drawn as. None is on this window.
    Skin3rd = {
        QStringLiteral("TComboboxex=combobox"),
        QStringLiteral("TControlBar=Panel"),
        QStringLiteral("TCategoryButtons=scrollbar"),
        QStringLiteral("TDBCtrlGrid=scrollbar"),
        QStringLiteral("TDBLookupCombobox=Combobox"),
        QStringLiteral("TDBComboBox=combobox"),
        QStringLiteral("TDBEdit=edit"),
        QStringLiteral("TDBMemo=edit"),
        QStringLiteral("TDBRichEdit=edit"),
        QStringLiteral("TMaskEdit=edit"),
        QStringLiteral("TLabeledEdit=edit"),
        QStringLiteral("TButtonedEdit=edit"),
        QStringLiteral("TDBCheckBox=checkbox"),
        QStringLiteral("TDBRadioGroup=radiogroup"),
        QStringLiteral("TRadioGroup=radiogroup"),
        QStringLiteral("TFlowPanel=panel"),
        QStringLiteral("TGridPanel=panel"),
        QStringLiteral("TScrollBox=scrollbar"),
        QStringLiteral("TColorBox=combobox"),
        QStringLiteral("TDriveComboBox=combobox"),
    };
}

SkinControlSet SkinData::AllControls() {
    SkinControlSet all;
    for (int i = 0; i < kSkinControlCount; ++i) all.Include(static_cast<SkinControl>(i));
    return all;
}

std::optional<SkinControl> SkinData::KindOf(const QWidget* widget) {
    if (widget == nullptr) return std::nullopt;
    if (qobject_cast<const QScrollBar*>(widget)) return SkinControl::xcScrollbar;
    if (const QWidget* owner = OwnerOf(widget)) return KindOf(owner);
    return ClassKind(widget);
}

bool SkinData::Skins(const QWidget* widget) const {
    if (!Active || widget == nullptr) return false;
    const auto kind = KindOf(widget);
    if (!kind || !SkinControls.Contains(*kind) || TagOf(widget) == DisableTag) return false;
    const QWidget* owner = OwnerOf(widget);
    return owner == nullptr || Skins(owner);
}

QString SkinData::StyleSheet() const {
    // A calm green and grey: dark green ink on light surfaces, green only for borders, focus and
    // selection. No font or size is set here: the window's font and every geometry stay as built.
    QString sheet = QStringLiteral(R"(
*[skinKind="button"], *[skinKind="bitbtn"], *[skinKind="speedbutton"] {
    color: #1e3a2a; border: 1px solid #8db79a; border-radius: 3px; padding: 0px 4px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfdfb, stop:1 #dcebe1);
}
*[skinKind="button"]:hover, *[skinKind="bitbtn"]:hover, *[skinKind="speedbutton"]:hover {
    border-color: #4f9a6a;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e6f3ea);
}
*[skinKind="button"]:pressed, *[skinKind="bitbtn"]:pressed, *[skinKind="speedbutton"]:pressed,
*[skinKind="speedbutton"]:checked {
    background: #cfe4d6; border-color: #3f8a5b;
}
*[skinKind="button"]:focus, *[skinKind="bitbtn"]:focus { border-color: #2f7d4f; }
*[skinKind="button"]:default { border: 1px solid #2f7d4f; }
*[skinKind="button"]:disabled, *[skinKind="bitbtn"]:disabled,
*[skinKind="speedbutton"]:disabled { color: #8c9a91; border-color: #c4d1c8; background: #eef2ef; }

QLineEdit[skinKind="edit"], QPlainTextEdit[skinKind="edit"], QTextEdit[skinKind="edit"],
QComboBox[skinKind="combo"], QAbstractSpinBox[skinKind="spin"] {
    color: #1e3a2a; selection-color: #ffffff; selection-background-color: #4f9a6a;
}
QLineEdit[skinKind="edit"][skinFrame="box"], QPlainTextEdit[skinKind="edit"][skinFrame="box"],
QTextEdit[skinKind="edit"][skinFrame="box"], QComboBox[skinKind="combo"],
QAbstractSpinBox[skinKind="spin"] {
    background: #ffffff; border: 1px solid #a8c4b0; border-radius: 2px;
}
QLineEdit[skinKind="edit"][skinFrame="box"]:focus,
QPlainTextEdit[skinKind="edit"][skinFrame="box"]:focus,
QTextEdit[skinKind="edit"][skinFrame="box"]:focus, QComboBox[skinKind="combo"]:focus,
QAbstractSpinBox[skinKind="spin"]:focus { border-color: #2f7d4f; }
QLineEdit[skinKind="edit"][skinFrame="box"]:read-only,
QPlainTextEdit[skinKind="edit"][skinFrame="box"]:read-only { background: #f4f7f5; }
QLineEdit[skinKind="edit"][skinFrame="box"]:disabled, QComboBox[skinKind="combo"]:disabled,
QAbstractSpinBox[skinKind="spin"]:disabled { color: #8c9a91; background: #eef2ef; }
QLineEdit[skinKind="edit"]:disabled, QPlainTextEdit[skinKind="edit"]:disabled,
QTextEdit[skinKind="edit"]:disabled { color: #8c9a91; }
QComboBox[skinKind="combo"] { padding: 0px 4px; }
QComboBox[skinKind="combo"]::drop-down {
    subcontrol-origin: padding; subcontrol-position: top right; width: 16px;
    border-left: 1px solid #c3d6c8; background: #e6f2ea;
}
QAbstractSpinBox[skinKind="spin"]::up-button, QAbstractSpinBox[skinKind="spin"]::down-button {
    subcontrol-origin: padding; width: 16px; border-left: 1px solid #c3d6c8; background: #e6f2ea;
}
QAbstractSpinBox[skinKind="spin"]::up-button { subcontrol-position: top right; }
QAbstractSpinBox[skinKind="spin"]::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox[skinKind="spin"]::up-button:pressed,
QAbstractSpinBox[skinKind="spin"]::down-button:pressed,
QComboBox[skinKind="combo"]::drop-down:pressed { background: #cfe4d6; }
QComboBox[skinKind="combo"]::down-arrow, QAbstractSpinBox[skinKind="spin"]::down-arrow {
    image: url(:/artwork/skin-arrow-down.png); width: 9px; height: 6px;
}
QAbstractSpinBox[skinKind="spin"]::up-arrow {
    image: url(:/artwork/skin-arrow-up.png); width: 9px; height: 6px;
}

*[skinKind="checkbox"], *[skinKind="radiobutton"] { color: #1e3a2a; }
*[skinKind="checkbox"]:disabled, *[skinKind="radiobutton"]:disabled { color: #8c9a91; }

QProgressBar[skinKind="progress"] {
    color: #1e3a2a; background: #eef2ef; border: 1px solid #a8c4b0; border-radius: 2px;
    text-align: center;
}
QProgressBar[skinKind="progress"]::chunk { background: #6fae84; }

QSlider[skinKind="trackbar"]::groove:horizontal {
    height: 4px; background: #c9dccf; border-radius: 2px;
}
QSlider[skinKind="trackbar"]::groove:vertical { width: 4px; background: #c9dccf; border-radius: 2px; }
QSlider[skinKind="trackbar"]::handle {
    background: #f7fbf8; border: 1px solid #4f9a6a; border-radius: 3px; width: 10px; height: 10px;
    margin: -4px;
}

QScrollBar[skinKind="scrollbar"] { background: #eef3ef; border: none; }
QScrollBar[skinKind="scrollbar"]:horizontal { height: 16px; }
QScrollBar[skinKind="scrollbar"]:vertical { width: 16px; }
QScrollBar[skinKind="scrollbar"]::handle {
    background: #b9d3c1; border: 1px solid #9cbfa7; border-radius: 3px;
}
QScrollBar[skinKind="scrollbar"]::handle:horizontal { min-width: 16px; }
QScrollBar[skinKind="scrollbar"]::handle:vertical { min-height: 16px; }
QScrollBar[skinKind="scrollbar"]::handle:hover { background: #9cc4a9; }
QScrollBar[skinKind="scrollbar"]::add-page, QScrollBar[skinKind="scrollbar"]::sub-page {
    background: none;
}

*[skinKind="panel"] { background: #eef4f0; border: 1px solid #b7c9bc; }
QGroupBox[skinKind="groupbox"] {
    color: #1e3a2a; background: #f3f7f4; border: 1px solid #c3d6c8; border-radius: 4px;
}
QGroupBox[skinKind="groupbox"]::title {
    subcontrol-origin: border; left: 8px; padding: 0px 3px; color: #2f7d4f;
}

*[skinKind="statusbar"] {
    color: #1e3a2a; background: #e6eee8; border-top: 1px solid #b7c9bc;
}
QStatusBar[skinKind="statusbar"]::item { border: none; border-right: 1px solid #c3d3c7; }

QTabWidget[skinKind="tab"]::pane { border: 1px solid #a8c4b0; background: #f3f7f4; }
TPageControl[skinKind="tab"]::pane { border: 1px solid #a8c4b0; background: #f3f7f4; }
QTabBar[skinKind="tab"] { background: transparent; }
QTabBar[skinKind="tab"]::tab {
    color: #1e3a2a; background: #e3ece6; border: 1px solid #b4c9ba; border-bottom: none;
    border-top-left-radius: 3px; border-top-right-radius: 3px;
    padding: 0px 10px; height: 20px; margin-top: 2px;
}
QTabBar[skinKind="tab"]::tab:selected {
    background: #f3f7f4; border-color: #8db79a; border-top: 2px solid #3f8a5b; margin-top: 0px;
}
QTabBar[skinKind="tab"]::tab:hover:!selected { background: #eef6f0; }
)");
    if (Options.Contains(SkinOption::xoToolbarBK))
        sheet += QStringLiteral(R"(
*[skinKind="toolbar"], *[skinKind="controlbar"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7fbf8, stop:1 #dfece3);
    border-bottom: 1px solid #b7c9bc;
}
)");
    sheet += QStringLiteral(R"(
QToolButton[skinKind="toolbar"]:hover, QToolButton[skinKind="controlbar"]:hover {
    background: #e6f3ea; border: 1px solid #8db79a; border-radius: 2px;
}
QMenuBar[skinKind="mainmenu"] { color: #1e3a2a; background: #eef4f0; }
QMenuBar[skinKind="mainmenu"]::item:selected { background: #cfe4d6; }
QMenu[skinKind="popupmenu"] { color: #1e3a2a; background: #fbfdfb; border: 1px solid #a8c4b0; }
QMenu[skinKind="popupmenu"]::item:selected { color: #ffffff; background: #4f9a6a; }
QMenu[skinKind="popupmenu"]::separator { height: 1px; background: #c3d6c8; margin: 3px 6px; }
)");
    return sheet;
}

void SkinData::Apply(QWidget* root) const {
    if (root == nullptr) return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const bool skinned = Skins(w) && !DrawnByOwner(w, OwnerOf(w));
        const QString kind = skinned ? SkinKindName(*KindOf(w)) : QString();
        if (skinned)
            w->setProperty(kKindProperty, kind);
        else if (w->property(kKindProperty).isValid())
            w->setProperty(kKindProperty, QVariant());
        if (skinned && *KindOf(w) == SkinControl::xcEdit)
            w->setProperty(kFrameProperty,
                           Frameless(w) ? QStringLiteral("none") : QStringLiteral("box"));
        else if (w->property(kFrameProperty).isValid())
            w->setProperty(kFrameProperty, QVariant());
        if (NeedsStyledBackground(w)) {
            if (skinned && !w->testAttribute(Qt::WA_StyledBackground)) {
                w->setAttribute(Qt::WA_StyledBackground, true);
                w->setProperty(kStyledBackgroundProperty, true);
            } else if (!skinned && w->property(kStyledBackgroundProperty).toBool()) {
                w->setAttribute(Qt::WA_StyledBackground, false);
                w->setProperty(kStyledBackgroundProperty, QVariant());
            }
        }
    }

    // Widgets inside a control with its own style sheet get, through a rule, the font they would
    // inherit; a font set on the widget itself stays.
    QList<QFont> fonts;
    for (QWidget* w : widgets) {
        const QWidget* holder = Active ? OwnSheetHolder(w, root) : nullptr;
        const bool ownFont =
            w->testAttribute(Qt::WA_SetFont) && !w->property(kFontProperty).isValid();
        if (holder == nullptr || holder->parentWidget() == nullptr || ownFont) {
            if (w->property(kFontProperty).isValid()) w->setProperty(kFontProperty, QVariant());
            continue;
        }
        // The nearest font set by hand between the widget and the control, else the parent's.
        const QWidget* source = holder->parentWidget();
        for (const QWidget* p = w->parentWidget(); p != holder->parentWidget();
             p = p->parentWidget()) {
            if (p->testAttribute(Qt::WA_SetFont) && !p->property(kFontProperty).isValid()) {
                source = p;
                break;
            }
        }
        const QFont font = source->font();
        qsizetype index = fonts.indexOf(font);
        if (index < 0) {
            index = fonts.size();
            fonts.append(font);
        }
        w->setProperty(kFontProperty, static_cast<int>(index));
    }
    QString fontRules;
    for (qsizetype i = 0; i < fonts.size(); ++i)
        fontRules += FontRule(static_cast<int>(i), fonts[i]);

    // The sheet goes on the root, after whatever rules the root already had. Setting it anew
    // makes every widget under the root read its kind again.
    QString own = WithoutSkin(root->styleSheet());
    QString sheet = own;
    if (Active) {
        if (!sheet.isEmpty()) sheet += QLatin1Char('\n');
        sheet += QLatin1String(kBeginMark) + StyleSheet() + fontRules + QLatin1String(kEndMark);
    }
    root->setStyleSheet(QString());
    root->setStyleSheet(sheet);
}

/*
 * Replaces QTabWidget's tab painting with flat custom tabs and holds one embedded window per page.
 * On each paint, the private TabBar has the owning Workspace draw every tab, the current one last,
 * and then reposition the single red close label that floats over the active tab. ShowWindow
 * embeds a window in a page keyed by its object name, and CloseActivePage finds the window again
 * by that key. Untranslated captions live in tab data, so captions are rebuilt when the language
 * changes or an embedded window's modified flag changes.
 */
#include "app/Workspace.h"

#include "lang/Language.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// 14 x 14 24-bit BMP files: a square with a white cross, red (active) and grey (inactive).
const char kActiveGlyph[] =
    "Qk2gAgAAAAAAADYAAAAoAAAADgAAAA4AAAABABgAAAAAAGoCAAATCwAAEwsAAAAAAAAAAAAA////MC28MC28MC28MC28MC28MC28MC28MC28MC"
    "28MC28MC28MC28////AAAwLbw8P9E8P9E8P9E8P9E8P9E8P9E8P9E8P9E8P9E8P9E8P9E8P9EwLbwAADAtvEFE00FE00FE00FE00FE00FE00FE"
    "00FE00FE00FE00FE00FE0zAtvAAAMC28RUjWRUjWRUjWRUjWRUjWRUjWRUjWRUjWRUjWRUjWRUjWRUjWMC28AAAwLbxJTdhJTdhJTdj///9JTd"
    "hJTdhJTdhJTdj///9JTdhJTdhJTdgwLbwAADAtvE5S205S205S2////////05S205S2////////05S205S205S2zAtvAAAMC28UlfeUlfeUlfe"
    "Ulfe////////////////UlfeUlfeUlfeUlfeMC28AAAwLbxWW+BWW+BWW+BWW+BWW+D///////9WW+BWW+BWW+BWW+BWW+AwLbwAADAtvFpg41"
    "pg41pg41pg4////////////////1pg41pg41pg41pg4zAtvAAAMC28X2XmX2XmX2Xm////////X2XmX2Xm////////X2XmX2XmX2XmMC28AAAw"
    "LbxjauhjauhjauhjauhjauhjauhjauhjauhjauhjauhjauhjaugwLbwAADAtvGdu62du62du62du62du62du62du62du62du62du62du62du6z"
    "AtvAAAMC28bHPtbHPtbHPtbHPtbHPtbHPtbHPtbHPtbHPtbHPtbHPtbHPtMC28AAD///8wLbwwLbwwLbwwLbwwLbwwLbwwLbwwLbwwLbwwLbww"
    "LbwwLbz///8AAAAA";
const char kInactiveGlyph[] =
    "Qk2gAgAAAAAAADYAAAAoAAAADgAAAA4AAAABABgAAAAAAGoCAAATCwAAEwsAAAAAAAAAAAAA+fj0kZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZ"
    "GRkZGRkZGRkZGR+fj0AACRkZGwrqywrqywrqywrqywrqywrqywrqywrqywrqywrqywrqywrqyRkZEAAJGRkbOxr7Oxr7Oxr7Oxr7Oxr7Oxr7Ox"
    "r7Oxr7Oxr7Oxr7Oxr7Oxr5GRkQAAkZGRt7Wzt7Wzt7Wzt7Wzt7Wzt7Wzt7Wzt7Wzt7Wzt7Wzt7Wzt7WzkZGRAACRkZG6uLa6uLa6uLb///+6uL"
    "a6uLa6uLa6uLb///+6uLa6uLa6uLaRkZEAAJGRkb68ur68ur68uv///////768ur68uv///////768ur68ur68upGRkQAAkZGRwb+9wb+9wb+9"
    "wb+9////////////////wb+9wb+9wb+9wb+9kZGRAACRkZHFw8HFw8HFw8HFw8HFw8H////////Fw8HFw8HFw8HFw8HFw8GRkZEAAJGRkcjGxM"
    "jGxMjGxMjGxP///////////////8jGxMjGxMjGxMjGxJGRkQAAkZGRzMrIzMrIzMrI////////zMrIzMrI////////zMrIzMrIzMrIkZGRAACR"
    "kZHPzcvPzcvPzcvPzcvPzcvPzcvPzcvPzcvPzcvPzcvPzcvPzcuRkZEAAJGRkdPRz9PRz9PRz9PRz9PRz9PRz9PRz9PRz9PRz9PRz9PRz9PRz5"
    "GRkQAAkZGR1tTS1tTS1tTS1tTS1tTS1tTS1tTS1tTS1tTS1tTS1tTS1tTSkZGRAAD5+PSRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGR"
    "kZGRkZH5+PQAAAAA";

const QColor kInactiveFill(229, 244, 251);
const QColor kActiveFill(240, 240, 240);
const QColor kFrame(90, 161, 207);
// Pixels of this colour in the grey glyph become transparent through the mask built in the
// constructor.
const QColor kGlyphTransparent(243, 247, 250);

// The tab row: 2 px above the tabs, the 35 px tabs, then the 2 px base line.
constexpr int kTabTop = 2;
constexpr int kRowHeight = kTabTop + Workspace::kTabHeight + 2;
constexpr int kCaptionMargin = 8;

// Marks an embedded control that was a window of its own, the only kind the glyph closes.
const char kEmbeddedWindow[] = "corvaneEmbeddedWindow";
const char kPageKey[] = "corvaneWorkspaceKey";

// A string that does not decode to a BMP leaves the returned pixmap null.
QPixmap DecodeGlyph(const QString& base64)
{
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "BMP");
    return pixmap;
}

} // namespace

const QString Workspace::kCaptionPadding = QString(11, QLatin1Char(' '));

// Tab bar that only measures and lays out tabs; all painting goes to the owning Workspace, reached
// through the friend declaration.
class Workspace::TabBar final : public QTabBar
{
public:
    explicit TabBar(Workspace* owner) : QTabBar(owner), m_owner(owner)
    {
        setDrawBase(false);
        setExpanding(false);
        setElideMode(Qt::ElideNone);
        setUsesScrollButtons(true);
    }

protected:
    // Wide enough for the padded caption, and for the bold caption with the glyph beside it when active: the
    // padding alone is too little with fonts wider than the one it was measured in.
    QSize tabSizeHint(int index) const override
    {
        QFont bold = font();
        bold.setBold(true);
        // These offsets match where DrawTab starts the caption, so the measured width lines up
        // with what is painted.
        const int captionLeft = index == 0 ? 30 : 17;
        // Example: a bold caption 60 px wide on tab 1 gives 17 + 60 + 6 + 14 + 10 = 107 px; the
        // padded width wins if it is larger.
        const int activeWidth =
            captionLeft + QFontMetrics(bold).horizontalAdvance(tabText(index).trimmed()) + 6 + kGlyphSize + 10;
        const int paddedWidth = fontMetrics().horizontalAdvance(tabText(index)) + 2 * kCaptionMargin;
        return QSize(qMax(activeWidth, paddedWidth), kRowHeight);
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The current tab is painted last, so its frame and base line lie over its neighbours.
        const int current = currentIndex();
        for (int i = 0; i < count(); ++i) {
            if (i != current)
                m_owner->DrawTab(painter, i, DrawnRect(i), false);
        }
        if (current >= 0)
            m_owner->DrawTab(painter, current, DrawnRect(current), true);
        // Repositioning on every paint keeps the close label over the active tab after scrolling
        // or relayout.
        m_owner->PlaceCloseGlyph();
    }

public:
    QRect DrawnRect(int index) const
    {
        const QRect r = tabRect(index);
        // Only x and width come from tabRect; y and height are fixed to kTabTop and 35 px,
        // whatever height the style gives.
        return QRect(r.x(), kTabTop, r.width(), Workspace::kTabHeight);
    }

private:
    Workspace* m_owner;
};

Workspace::Workspace(QWidget* parent)
    : QTabWidget(parent), m_closeGlyph(nullptr), m_activeGlyphData(QLatin1String(kActiveGlyph)),
      m_inactiveGlyphData(QLatin1String(kInactiveGlyph))
{
    setTabBar(new TabBar(this));
    // The tabs are chosen with the mouse or Ctrl+Tab; as a Tab stop the bar only held the focus out of sight.
    tabBar()->setFocusPolicy(Qt::NoFocus);
    setDocumentMode(true);
    m_closeGlyph = new QLabel(this);
    m_closeGlyph->setObjectName(QStringLiteral("CloseGlyph"));
    m_closeGlyph->setScaledContents(true);
    m_closeGlyph->setFixedSize(kGlyphSize, kGlyphSize);
    m_closeGlyph->setPixmap(DecodeGlyph(m_activeGlyphData));
    m_closeGlyph->setCursor(Qt::PointingHandCursor);
    m_closeGlyph->installEventFilter(this);
    m_closeGlyph->hide();
    m_inactiveGlyph = DecodeGlyph(m_inactiveGlyphData);
    // Only the grey glyph gets a mask; the label shows the red one as decoded.
    m_inactiveGlyph.setMask(m_inactiveGlyph.createMaskFromColor(kGlyphTransparent));
    connect(this, &QTabWidget::currentChanged, this, &Workspace::PlaceCloseGlyph);
}

Workspace::~Workspace() = default;

QString Workspace::PageHint(const QWidget* page)
{
    return page ? page->property(kPageKey).toString() : QString();
}

QRect Workspace::DrawnTabRect(int index) const
{
    // The cast holds because the constructor installs a TabBar; the result is shifted by the bar's
    // position, since DrawnRect is in bar coordinates.
    const auto* bar = static_cast<const TabBar*>(tabBar());
    return bar->DrawnRect(index).translated(bar->geometry().topLeft());
}

void Workspace::ShowWindow(QWidget* window, const QString& caption)
{
    if (!window)
        return;
    const QString key = window->objectName();
    // A page whose key equals the window's object name is reactivated, and the window argument is
    // not used further.
    for (int i = 0; i < count(); ++i) {
        if (PageHint(widget(i)) == key) {
            setCurrentIndex(i);
            return;
        }
    }
    auto* page = new QWidget(this);
    page->setProperty(kPageKey, key);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab shows the translated caption, while its data keeps the untranslated one for
    // TabCaption and RetranslateTabs to translate again.
    const int index = addTab(page, Translate(caption) + kCaptionPadding);
    tabBar()->setTabData(index, caption);
    setCurrentIndex(index);

    // Must be read before setParent, which makes the window a child; the stored flag later decides
    // whether the glyph may close it.
    const bool isWindow = window->isWindow();
    window->setParent(page, Qt::Widget);
    window->setProperty(kEmbeddedWindow, isWindow);
    layout->addWidget(window);
    // Its mark of unsaved changes shows on the tab.
    window->installEventFilter(this);
    // Rebuilt once the window is in place, so a modified flag set before embedding already shows
    // as " *".
    setTabText(index, TabCaption(index));
    page->setStatusTip(Translate(caption));
    window->show();
}

QString Workspace::TabCaption(int index) const
{
    const QWidget* page = widget(index);
    // Only a direct child named like the page's key counts as its window; without one, no mark is
    // added.
    const auto* window = page ? page->findChild<QWidget*>(PageHint(page), Qt::FindDirectChildrenOnly) : nullptr;
    const QString mark = window && window->isWindowModified() ? QStringLiteral(" *") : QString();
    return Translate(tabBar()->tabData(index).toString()) + mark + kCaptionPadding;
}

void Workspace::CloseActivePage()
{
    const int i = currentIndex();
    // If closing the window also destroys the page, the QPointer becomes null and the delete below
    // does nothing.
    QPointer<QWidget> page = currentWidget();
    if (page) {
        const QString key = PageHint(page);
        QWidget* form = nullptr;
        for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->objectName() == key) {
                form = child;
                break;
            }
        }
        if (form && form->property(kEmbeddedWindow).toBool()) {
            // A window that refuses (the user cancelled closing the editor) keeps its page.
            if (!form->close())
                return;
            // Deleting the page removes its tab; stepping to i - 1 then shows the page to its
            // left.
            delete page.data();
            if (i > 0)
                setCurrentIndex(i - 1);
        }
    }
    if (currentIndex() <= 0)
        m_closeGlyph->hide();
}

void Workspace::DrawTab(QPainter& painter, int tabIndex, const QRect& rect, bool active)
{
    // Right edges are exclusive here, as the glyph positions are counted from them.
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width();
    const int H = rect.height();
    const int rowWidth = tabBar()->width();

    // Painted only with the last tab: the stretch from its right edge to 8 px past the bar's width
    // gets the inactive fill.
    if (tabIndex == count() - 1)
        painter.fillRect(QRect(QPoint(right, top), QPoint(rowWidth + 8, tabBar()->height())), kInactiveFill);

    QFont font = tabBar()->font();
    font.setBold(active);
    painter.setFont(font);
    painter.fillRect(rect, active ? kActiveFill : kInactiveFill);
    const QString caption = tabBar()->tabText(tabIndex).trimmed();
    const int textHeight = QFontMetrics(font).height();
    const int textX = left + (tabIndex == 0 ? 30 : 17);
    // Example: top 2, height 35 and a 17 px font give 2 + 4 + (35 - 8 - 17) / 2 = 11.
    const int textY = top + 4 + (H - 8 - textHeight) / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(textX, textY, qMax(0, right - textX), textHeight), Qt::AlignLeft | Qt::AlignTop, caption);

    if (active) {
        // Top band from y = top to y = 5, which is 3 px with kTabTop 2, plus 5 px side bars inside
        // the tab.
        painter.fillRect(QRect(left, top, right - left, 5 - top), kFrame);
        painter.fillRect(QRect(left, top, 5, H), kFrame);
        painter.fillRect(QRect(right - 5, top, 5, H), kFrame);
        // The base line at y = 37 runs across the row except under the active tab, overlapping its
        // side bars by 2 px on each side so the frame joins it.
        const int baseTop = kTabHeight + kTabTop;
        painter.fillRect(QRect(0, baseTop, left + 2, 2), kFrame);
        painter.fillRect(QRect(right - 2, baseTop, rowWidth + 8 - (right - 2), 2), kFrame);
    } else if (tabIndex != 0) {
        // Inactive tabs other than the first get the grey glyph 8 px from the right edge, at top +
        // 11 for 35 px tabs; it is a picture only and takes no events.
        painter.drawPixmap(right - kGlyphSize - 8, top + 5 + (H - 8 - kGlyphSize) / 2, m_inactiveGlyph);
    }
}

void Workspace::PlaceCloseGlyph()
{
    const int index = currentIndex();
    if (index < 0) {
        m_closeGlyph->hide();
        return;
    }
    const QRect r = DrawnTabRect(index);
    // The red glyph sits 10 px from the right edge, 2 px further in than the grey one; with 35 px
    // tabs its top is r.y() + 11.
    const QPoint spot(r.x() + r.width() - kGlyphSize - 10, r.y() + 5 + (r.height() - 8 - kGlyphSize) / 2);
    // Moving, showing and raising only on change stops the calls made from each tab-bar paint from
    // touching the label needlessly.
    if (m_closeGlyph->pos() != spot)
        m_closeGlyph->move(spot);
    const bool show = index != 0;
    if (show == m_closeGlyph->isHidden()) {
        m_closeGlyph->setVisible(show);
        m_closeGlyph->raise();
    }
}

void Workspace::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateTabs();
    QTabWidget::changeEvent(event);
}

void Workspace::RetranslateTabs()
{
    for (int i = 0; i < count(); ++i) {
        setTabText(i, TabCaption(i));
        // Parts of a window without a hint of their own show the tab's caption in the status bar.
        widget(i)->setStatusTip(Translate(tabBar()->tabData(i).toString()));
    }
}

void Workspace::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    PlaceCloseGlyph();
}

void Workspace::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    PlaceCloseGlyph();
}

void Workspace::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    PlaceCloseGlyph();
}

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    // A modified-flag change on any embedded window rebuilds every tab's caption.
    if (event->type() == QEvent::ModifiedChange && watched != m_closeGlyph)
        RetranslateTabs();
    // The press is swallowed; the page closes only on a left release still inside the label, so
    // dragging off cancels.
    if (watched == m_closeGlyph && event->type() == QEvent::MouseButtonPress)
        return true;
    if (watched == m_closeGlyph && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_closeGlyph->rect().contains(mouse->position().toPoint())) {
            CloseActivePage();
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

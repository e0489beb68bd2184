#pragma once

#include <QPixmap>
#include <QTabWidget>

class QLabel;
class QPainter;

// The workspace: a tab control that draws its own tabs (35 px high, bold caption on the active one) and puts a red
// close glyph on the active tab, except on the first tab, which can never be closed. Inactive tabs other than the
// first show a grey glyph that is only a picture. Each page holds one embedded window; the page's key is that
// window's name, by which the page is found again and by which the glyph finds what to close. The page's hint (its
// status tip) is the tab's caption in the current language.
// A window marked modified (setWindowModified) has " *" after its tab's caption.
class Workspace final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(Workspace)

public:
    static constexpr int kTabHeight = 35;
    static constexpr int kGlyphSize = 14;
    // A tab's caption is the given caption followed by these, which widen the tab enough for the glyph.
    static const QString kCaptionPadding;

    explicit Workspace(QWidget* parent = nullptr);
    ~Workspace() override;

    // Activates the page that already holds a window of window's name; otherwise adds a page captioned
    // caption + kCaptionPadding, makes it active and embeds window in it, filling it (a top-level window loses its
    // frame and is shown, which runs its show handler once). A null window does nothing. The caption is the Chinese
    // text: the tab shows it through the dictionary and re-labels itself when the language changes.
    void ShowWindow(QWidget* window, const QString& caption);

    // The close glyph's click: closes the window of the active page (its close handler runs), frees the page with
    // it and activates the page to its left. Does nothing when the page holds no window of the page's name.
    void CloseActivePage();

    // The page's key: the name of the window it holds.
    static QString PageHint(const QWidget* page);
    // Tab rectangle of index as drawn (35 px high), in this widget's coordinates.
    QRect DrawnTabRect(int index) const;
    QLabel* CloseGlyph() const { return m_closeGlyph; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TabBar;
    friend class TabBar;

    // Paints one tab; rect is in the tab bar's coordinates.
    void DrawTab(QPainter& painter, int tabIndex, const QRect& rect, bool active);
    void PlaceCloseGlyph();
    void RetranslateTabs();
    // The tab's caption in the current language, marked when its window has unsaved changes.
    QString TabCaption(int index) const;

    QLabel* m_closeGlyph;
    QString m_activeGlyphData;
    QString m_inactiveGlyphData;
    QPixmap m_inactiveGlyph;
};

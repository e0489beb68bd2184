#include "plateimport/PlateFinder.h"

#include "plateimport/BlockNames.h"
#include "plateimport/BlockTexts.h"
#include "plateimport/PlateSearchParts.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kTitleLookBack = 4;
constexpr int kMaxTitleLength = 40;
// An unread table explains a refusal only when it held at least this many readings in place, or a header.
constexpr int kWeightWorthNaming = 6;

ColumnHeader FindColumnHeader(const PlateLine& line)
{
    ColumnHeader header;
    for (int i = line.first; i >= 0 && i <= line.last; ++i) {
        if (!line.cells[i].IsInteger(1))
            continue;
        int count = 1;
        while (i + count <= line.last && line.cells[i + count].IsInteger(count + 1))
            ++count;
        // Two numbers in a row are too common to mean anything; a plate has at least three columns.
        if (count >= 3) {
            header.start = i;
            header.count = count;
        }
        return header;
    }
    return header;
}

} // namespace

const PlateCell& PlateLine::Cell(int index) const
{
    static const PlateCell kEmpty;
    return index >= 0 && index < cells.size() ? cells[index] : kEmpty;
}

QString PlateLine::Text(int maxLength) const
{
    QString text;
    for (int i = std::max(first, 0); i <= last && text.size() < maxLength; ++i) {
        if (cells[i].kind == CellKind::Empty)
            continue;
        if (!text.isEmpty())
            text += u' ';
        text += cells[i].text.left(maxLength);
    }
    return text.left(maxLength);
}

bool PlateLine::IsValueLine() const
{
    return readings >= 2 && texts == 0 && wells == 0 && letters == 0 && header.count == 0;
}

bool IsPlateShape(int rows, int cols)
{
    static const int kShapes[][2] = {{2, 3}, {3, 4}, {4, 6}, {6, 8}, {8, 12}, {16, 24}, {32, 48}};
    for (const auto& shape : kShapes)
        if (rows == shape[0] && cols == shape[1])
            return true;
    return false;
}

QString WavelengthIn(const QString& text)
{
    // Most texts name no wavelength; the patterns below need one of these.
    if (!text.contains(QLatin1String("nm"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("wavelength"), Qt::CaseInsensitive) && !text.contains(u"波长") &&
        !text.contains(u'λ'))
        return QString();
    static const QRegularExpression nm(QStringLiteral("(\\d{3,4})\\s*nm\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(QStringLiteral("(?:wavelength|波长|λ)[^0-9]{0,6}(\\d{3,4})"),
                                          QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = nm.match(text);
    if (!match.hasMatch())
        match = named.match(text);
    return match.hasMatch() ? match.captured(1) + QStringLiteral(" nm") : QString();
}

QString LabelOf(const PlateCell& cell)
{
    if (cell.kind == CellKind::Number) {
        const int nm = static_cast<int>(cell.value);
        if (nm >= 300 && nm <= 1000 && cell.IsInteger(nm))
            return QString::number(nm) + QStringLiteral(" nm");
        return QString();
    }
    if (cell.kind != CellKind::Text && cell.kind != CellKind::Well && cell.kind != CellKind::RowLetter)
        return QString();
    const QString text = cell.text.left(kMaxTitleLength).toString();
    const QString wavelength = WavelengthIn(text);
    return wavelength.isEmpty() ? text : wavelength;
}

bool NamesTime(QStringView text)
{
    return text.contains(QLatin1String("time"), Qt::CaseInsensitive) ||
           text.compare(QLatin1String("hour"), Qt::CaseInsensitive) == 0 || text.contains(u"时间");
}

SearchContext::SearchContext(DecimalMark decimalMark, bool alignedCells)
    : mark(decimalMark), aligned(alignedCells), m_ring(PlateFinder::kKeptLines)
{}

PlateLine& SearchContext::Next(int number, const QStringView* cells, int count, bool cut)
{
    m_head = (m_head + 1) % static_cast<int>(m_ring.size());
    PlateLine& line = m_ring[static_cast<size_t>(m_head)];
    line.number = number;
    line.cut = cut;
    line.cells.resize(0);
    line.first = line.last = -1;
    line.readings = line.texts = line.wells = line.letters = line.times = 0;
    for (int i = 0; i < count; ++i) {
        const PlateCell cell = ClassifyCell(cells[i], mark);
        line.cells.append(cell);
        switch (cell.kind) {
        case CellKind::Empty:
            continue;
        case CellKind::Number:
        case CellKind::Overflow:
        case CellKind::Failed:
            ++line.readings;
            break;
        case CellKind::Well:
            ++line.wells;
            break;
        case CellKind::RowLetter:
            ++line.letters;
            break;
        case CellKind::Time:
            ++line.times;
            break;
        case CellKind::Text:
            ++line.texts;
            break;
        }
        if (line.first < 0)
            line.first = i;
        line.last = i;
    }
    line.header = FindColumnHeader(line);
    line.familyHeader = m_reader.Take(line);
    m_lastNumber = number;
    Summarize(line);
    return line;
}

const PlateLine& SearchContext::Back(int back) const
{
    const int size = static_cast<int>(m_ring.size());
    if (m_head < 0 || back < 0 || back >= size)
        return m_empty;
    const PlateLine& line = m_ring[static_cast<size_t>((m_head - back + size) % size)];
    // Lines of the ring not yet filled, or numbered before the start, are not there.
    if (line.number <= 0 || line.number > m_lastNumber)
        return m_empty;
    return line;
}

QString SearchContext::TitleAbove(int skipBack) const
{
    const PlateLine& start = Back(skipBack);
    QString nearest;
    for (int back = skipBack + 1; back < static_cast<int>(m_ring.size()); ++back) {
        const PlateLine& line = Back(back);
        if (line.number <= 0 || line.number <= m_floor || line.number < start.number - kTitleLookBack)
            break;
        // Only a line with words can name a wavelength or a block.
        if (line.texts == 0)
            continue;
        const QString text = line.Text(120);
        const QString wavelength = WavelengthIn(text);
        if (!wavelength.isEmpty())
            return wavelength;
        // A reader's header line names the plate or the read mode (the identity holds them), a temperature note
        // nothing.
        if (line.familyHeader || IsTemperatureNote(text))
            continue;
        // A line of numbers (a temperature, "-0.000") names nothing.
        if (nearest.isEmpty() && line.header.count == 0 && line.texts > 0 && line.readings < 2)
            nearest = text;
    }
    return nearest.left(kMaxTitleLength);
}

void SearchContext::AddPlate(PlateReading plate, int lastLine, int priority)
{
    if (m_candidates.size() >= static_cast<size_t>(PlateSearch::kMaxBlocks)) {
        m_full = true;
        return;
    }
    m_floor = std::max(m_floor, lastLine);
    SettleIdentity(plate);
    m_candidates.push_back({std::move(plate), lastLine, priority});
}

void SearchContext::AddUnread(UnreadTable table)
{
    // Too little of a plate to be named in any message (a stray "A 0.5"): not worth keeping or counting.
    if (table.weight < kWeightWorthNaming)
        return;
    // Keep the strongest and the first few: enough to explain a refusal and to warn, whatever the file holds.
    ++m_unreadCount;
    const auto weakest = [this]() {
        return std::min_element(m_unread.begin(), m_unread.end(),
                                [](const UnreadTable& a, const UnreadTable& b) { return a.weight < b.weight; });
    };
    if (m_unread.size() < PlateSearch::kMaxUnreadKept * 4) {
        m_unread.append(std::move(table));
        if (m_unread.size() == PlateSearch::kMaxUnreadKept * 4)
            m_weakestWeight = weakest()->weight;
        return;
    }
    if (table.weight <= m_weakestWeight)
        return;
    *weakest() = std::move(table);
    m_weakestWeight = weakest()->weight;
}

void SearchContext::Summarize(const PlateLine& line)
{
    if (line.IsEmpty()) {
        m_run = m_runWidth = 0;
        return;
    }
    ++m_summary.lines;
    if (line.Cell(line.first).kind == CellKind::Well)
        ++m_summary.wellRows;
    if (line.readings >= 2 && line.header.count == 0) {
        ++m_run;
        m_runWidth = std::max(m_runWidth, line.readings);
        if (m_run > m_summary.longestValueRun ||
            (m_run == m_summary.longestValueRun && m_runWidth > m_summary.widestValueRow)) {
            m_summary.longestValueRun = m_run;
            m_summary.widestValueRow = m_runWidth;
        }
    } else {
        m_run = m_runWidth = 0;
    }
}

PlateSearch SearchContext::Finish()
{
    PlateSearch search;
    search.summary = m_summary;
    if (m_full) {
        search.tooManyBlocks = true;
        return search;
    }
    // Where two searches read the same lines, the one that knows more of the layout wins.
    std::vector<size_t> order(m_candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_candidates[a].priority < m_candidates[b].priority; });
    std::map<int, int> taken; // first line -> last line of the accepted blocks' spans
    const auto overlaps = [&taken](int first, int last) {
        auto next = taken.lower_bound(first);
        if (next != taken.end() && next->first <= last)
            return true;
        if (next != taken.begin() && std::prev(next)->second >= first)
            return true;
        return false;
    };
    std::vector<size_t> accepted;
    for (size_t index : order) {
        const Candidate& candidate = m_candidates[index];
        const int first = candidate.plate.line;
        if (overlaps(first, candidate.lastLine)) {
            // Blocks of one table (the lines of a row group, the columns of a list) share their span.
            auto same = taken.find(first);
            if (same == taken.end() || same->second != candidate.lastLine)
                continue;
        } else {
            taken.emplace(first, candidate.lastLine);
        }
        accepted.push_back(index);
    }
    std::sort(accepted.begin(), accepted.end());
    for (size_t index : accepted)
        search.plates.append(std::move(m_candidates[index].plate));
    NameBlocks(search.plates);

    std::stable_sort(m_unread.begin(), m_unread.end(),
                     [](const UnreadTable& a, const UnreadTable& b) { return a.firstLine < b.firstLine; });
    for (const UnreadTable& table : m_unread) {
        if (overlaps(table.firstLine, table.lastLine))
            continue;
        if (search.unread.size() < PlateSearch::kMaxUnreadKept)
            search.unread.append(table);
        ++search.unreadCount;
    }
    search.unreadCount += m_unreadCount - static_cast<int>(m_unread.size());
    return search;
}

const UnreadTable* PlateSearch::Strongest() const
{
    const UnreadTable* best = nullptr;
    for (const UnreadTable& table : unread)
        if (!best || table.weight > best->weight)
            best = &table;
    return best && best->weight >= kWeightWorthNaming ? best : nullptr;
}

PlateFinder::PlateFinder(DecimalMark mark, bool aligned) : m_context(std::make_unique<SearchContext>(mark, aligned))
{
    m_searches.push_back(MakeWellRowSearch());
    m_searches.push_back(MakeWellListSearch());
    m_searches.push_back(MakeLabelledMatrixSearch());
    m_searches.push_back(MakeBareMatrixSearch());
}

PlateFinder::~PlateFinder() = default;

void PlateFinder::AddLine(int number, const QStringView* cells, int count, bool cut)
{
    // An empty line is fed as the gap before the next line that is not: a run of them costs nothing.
    bool empty = true;
    for (int i = 0; empty && i < count; ++i)
        empty = cells[i].trimmed().isEmpty();
    if (empty)
        return;
    // Lines skipped in the numbering are empty: one stands for them all, so a table cannot run across the gap.
    if (number > m_context->LastNumber() + 1) {
        const PlateLine& gap = m_context->Next(number - 1, nullptr, 0, false);
        for (const auto& search : m_searches)
            search->Feed(gap, *m_context);
    }
    const PlateLine& line =
        m_context->Next(number, cells, std::min(count, kMaxLineCells), cut || count > kMaxLineCells);
    for (const auto& search : m_searches)
        search->Feed(line, *m_context);
}

PlateSearch PlateFinder::Finish()
{
    for (const auto& search : m_searches)
        search->Finish(*m_context);
    return m_context->Finish();
}

/*
 * Writes the report as one HTML page. The five-argument WriteReport loads the bank, has
 * ReviewFolder pass each reviewed protocol to a callback that collects rows, works out the figures
 * and hands them to the three-argument WriteReport. That overload writes, in order, the head with
 * the inline style, the test line, dates and summary, then the participants table, the histogram
 * and the task table, all to the same stream. The helpers in the anonymous namespace only format
 * cells and bars, and every text read from a protocol or the bank goes through HtmlCp or HtmlText
 * before it is written.
 */
#include "Report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "Audit.h"
#include "ReportFigures.h"
#include "TextOut.h"
#include "delivery/EndReason.h"
#include "delivery/MulDiv.h"

namespace {

// A share as a whole percentage, "—" when there is nothing to share.
std::string Percent(int part, int whole) {
  // A zero or negative whole gives the dash instead of a division by zero. The part is widened to
  // 64 bits before it is multiplied by 100, so a large count cannot overflow int.
  if (whole <= 0) return "—";
  return std::to_string(RoundDiv(100 * std::int64_t{part}, whole)) + "&nbsp;%";
}

// The sign is taken apart first so that / and % work on a non-negative value, where % on a
// negative operand would give a negative remainder. For example, 125 gives "2:05" and -65 gives
// "−1:05".
std::string MinSec(std::int64_t seconds) {
  const long long whole = seconds < 0 ? -static_cast<long long>(seconds) : seconds;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld", seconds < 0 ? "−" : "", whole / 60, whole % 60);
  return buf;
}

// A signed difference of shares with a decimal comma: "+0,45".
std::string Signed(double v) {
  char buf[16];
  // The + flag always writes a sign, so 0.45 becomes "+0.45" and then "+0,45" once the point is
  // replaced. Discrimination lies between -1 and +1, so the text stays short.
  std::snprintf(buf, sizeof buf, "%+.2f", v);
  std::string s = buf;
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

// The checks run in a fixed order: a protocol that did not open, then one of another test, then
// the count of disagreements. Each failing case gets the "bad" class, which the style shows in
// bold red.
std::string AuditCell(const TProtocolRow& r) {
  if (!r.Loaded) return "<td class=\"audit bad\">не открылся</td>";
  if (r.OtherTest) return "<td class=\"audit bad\">другой тест</td>";
  if (r.Disagreements == 0) return "<td class=\"audit\">OK</td>";
  return "<td class=\"audit bad\">расхождений: " + std::to_string(r.Disagreements) + "</td>";
}

void ParticipantTable(const std::vector<TProtocolRow>& rows, std::ostream& out) {
  out << "<h2>Участники</h2>\n<table id=\"participants\">\n<thead><tr><th>Станция</th>"
         "<th>Номер</th><th>ФИО</th><th>Класс</th><th>Школа</th><th>Время, мин:с</th>"
         "<th>Верных ответов</th><th>Баллов</th><th>Из 100</th><th>Причина завершения</th>"
         "<th>Проверка</th></tr></thead>\n<tbody>\n";
  for (const TProtocolRow& r : rows) {
    // Any row that Counted rejects gets the "flagged" class, which tints the whole row. This is
    // how the histogram note's "highlighted in the table" is kept true.
    out << "<tr data-file=\"" << HtmlText(r.Name) << "\""
        << (r.Counted() ? "" : " class=\"flagged\"") << ">";
    // A row that did not load or is of another test has no facts to show. Its name spans the ten
    // data columns, and the audit cell is the eleventh, so every row keeps the header's eleven
    // columns.
    if (!r.Loaded || r.OtherTest) {
      out << "<td colspan=\"10\">" << HtmlText(r.Name) << "</td>" << AuditCell(r) << "</tr>\n";
      continue;
    }
    const TResultFacts& f = r.Facts;
    // Time is divided by 1000 to give whole seconds, truncated, before MinSec formats it. The end
    // reason is worked out from the facts here rather than read from the row.
    out << "<td class=\"host\">" << f.Host << "</td><td class=\"user\">" << f.User
        << "</td><td class=\"fio\">" << HtmlCp(r.Fio) << "</td><td class=\"class\">"
        << HtmlCp(r.Class) << "</td><td class=\"school\">" << HtmlCp(r.School)
        << "</td><td class=\"time\">" << MinSec(f.Time / 1000) << "</td><td class=\"mark\">"
        << f.Mark << "</td><td class=\"points\">" << r.Points << "</td><td class=\"ball\">"
        << f.Ball << "</td><td class=\"reason\">" << EndReasonText(DecideEndReason(f)) << "</td>"
        << AuditCell(r) << "</tr>\n";
  }
  out << "</tbody>\n</table>\n";
}

// Scores in ten bins (0–9, …, 90–100) as bars, of the protocols that passed
// the audit; the others are named under the chart.
void Histogram(const TReportFigures& f, std::ostream& out) {
  const std::array<int, 10>& bins = f.Bins;
  // The floor of 1 keeps the divisor non-zero when every bin is empty. The fullest bin is drawn
  // kTall high, and the others are drawn in proportion to it.
  const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
  // The ten bars fit the width exactly: bar i starts at 10 + i*60, so the last starts at 550 and
  // ends at 600, which is kW. The baseline is at 150, so the count labels above the bars and the
  // range labels at 166 stay inside the 180 height.
  constexpr int kW = 600, kH = 180, kBar = 50, kGap = 10, kBase = 150, kTall = 120;
  out << "<h2>Распределение оценок (из 100)</h2>\n<svg id=\"histogram\" "
         "xmlns=\"http://www.w3.org/2000/svg\" "
         "width=\""
      << kW << "\" height=\"" << kH << "\" viewBox=\"0 0 " << kW << ' ' << kH
      << "\" role=\"img\">\n";
  for (int i = 0; i < 10; ++i) {
    const int count = bins[static_cast<std::size_t>(i)];
    // The division is integer and truncates. For example, 3 of a highest 7 gives 3*120/7 = 51
    // units.
    const int h = count * kTall / most;
    const int x = 10 + i * (kBar + kGap);
    out << "<rect data-bin=\"" << i << "\" data-count=\"" << count << "\" x=\"" << x << "\" y=\""
        << kBase - h << "\" width=\"" << kBar << "\" height=\"" << h << "\" fill=\"#4a78b5\"/>";
    out << "<text x=\"" << x + kBar / 2 << "\" y=\"" << kBase - h - 4
        << "\" text-anchor=\"middle\" font-size=\"12\">" << count << "</text>";
    // The last label reads 90–100 because CountRows puts a score of 100 into bin 9.
    out << "<text x=\"" << x + kBar / 2 << "\" y=\"" << kBase + 16
        << "\" text-anchor=\"middle\" font-size=\"11\">" << i * 10 << "–"
        << (i == 9 ? 100 : i * 10 + 9) << "</text>\n";
  }
  out << "<line x1=\"5\" y1=\"" << kBase << "\" x2=\"" << kW - 5 << "\" y2=\"" << kBase
      << "\" stroke=\"#333\"/>\n</svg>\n";
  // The note appears only when some protocol of this test was left out for its disagreements.
  if (!f.LeftOut.empty())
    out << "<p class=\"note\" id=\"left-out\">Протоколы с расхождениями (" << f.LeftOut.size()
        << ", в таблице участников выделены) не учтены ни в распределении, ни в статистике "
           "заданий: их цифрам нельзя верить.</p>\n";
}

// The fill width is the share of right answers scaled to 80 units. For example, 3 right of 4 gives
// RoundDiv(240, 4) = 60. The bar turns red when the share is under 30%, tested without division as
// right*10 < answered*3: 2 of 7 gives 20 < 21, so red. With no answers the width is 0 and the
// colour stays blue.
std::string ShareBar(int right, int answered) {
  const int w = answered > 0 ? static_cast<int>(RoundDiv(80 * std::int64_t{right}, answered)) : 0;
  const char* colour = answered > 0 && right * 10 < answered * 3 ? "#c0392b" : "#4a78b5";
  // The frame is drawn at a half-unit offset so that its 1-unit stroke stays crisp. The fill
  // starts at 1 with at most 80 units of width, so it stays inside the 81-unit frame.
  return "<svg class=\"bar\" xmlns=\"http://www.w3.org/2000/svg\" width=\"82\" height=\"10\">"
         "<rect x=\"0.5\" y=\"0.5\" width=\"81\" height=\"9\" fill=\"none\" stroke=\"#999\"/>"
         "<rect x=\"1\" y=\"1\" width=\"" +
         std::to_string(w) + "\" height=\"8\" fill=\"" + colour + "\"/></svg>";
}

void TaskTable(const std::vector<TTaskFigures>& tasks, std::ostream& out) {
  out << "<h2>Задания (сначала самые трудные)</h2>\n<p class=\"note\">Верно — доля верных ответов "
         "среди тех, кто ответил на задание («Далее»); по вариантам — то же для каждого варианта. "
         "Время — среднее по тем, кто видел задание один раз (после возобновления сеанса время "
         "не восстановить). Различение — насколько доля верных ответов у сильнейшей трети "
         "участников (по оценке) больше, чем у слабейшей: от −1 до +1.</p>\n"
         "<table id=\"tasks\">\n<thead><tr><th>Задание</th><th>Видели</th><th>Ответили</th>"
         "<th colspan=\"2\">Верно</th><th>По вариантам</th><th>Время, "
         "мин:с</th><th>Различение</th></tr>"
         "</thead>\n<tbody>\n";
  for (const TTaskFigures& s : tasks) {
    out << "<tr data-task=\"" << s.Task << "\"><td class=\"task\">" << s.Task
        << "</td><td class=\"seen\">" << s.Seen << "</td><td class=\"answered\">" << s.All.Answered
        << "</td><td class=\"right\">" << Percent(s.All.Right, s.All.Answered) << "</td><td>"
        << ShareBar(s.All.Right, s.All.Answered) << "</td><td class=\"variants\">";
    bool first = true;
    // Variants come out in the ascending order of the std::map keys, not in the order they were
    // first met.
    for (const auto& [v, t] : s.Variants) {
      out << (first ? "" : ", ") << "<span data-variant=\"" << v << "\" data-right=\"" << t.Right
          << "\" data-answered=\"" << t.Answered << "\">в" << v << ": " << t.Right << " из "
          << t.Answered << "</span>";
      first = false;
    }
    // A task with no timed position, or without answers from both thirds, shows a dash in that
    // column.
    out << "</td><td class=\"time\">" << (s.AverageSeconds ? MinSec(*s.AverageSeconds) : "—")
        << "</td><td class=\"disc\">" << (s.Discrimination ? Signed(*s.Discrimination) : "—")
        << "</td></tr>\n";
  }
  out << "</tbody>\n</table>\n";
}

// In print the header row repeats on each page, rows and charts are not split across pages,
// headings stay with what follows, and the histogram is scaled to the page width.
constexpr char kStyle[] = R"(<style>
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 10pt;
       color: #111; margin: 1.5em; }
h1 { font-size: 16pt; margin: 0 0 0.2em; }
h2 { font-size: 12pt; margin: 1.2em 0 0.4em; }
p { margin: 0.2em 0; }
.note { font-size: 8.5pt; color: #444; max-width: 60em; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #aaa; padding: 2px 4px; text-align: left; vertical-align: top; }
th { background: #e8eef6; font-weight: bold; }
td.host, td.user, td.mark, td.points, td.ball, td.time, td.task, td.seen, td.answered,
td.right, td.disc { text-align: right; white-space: nowrap; }
td.bad { color: #a00; font-weight: bold; }
tr.flagged td { background: #fbeaea; color: #700; }
svg.bar { vertical-align: middle; }
@page { size: A4 portrait; margin: 14mm 12mm; }
@media print {
  body { margin: 0; font-size: 8.5pt; }
  thead { display: table-header-group; }
  tr, svg { break-inside: avoid; page-break-inside: avoid; }
  h2 { break-after: avoid; page-break-after: avoid; }
  #histogram { width: 100%; height: auto; }
}
</style>
)";

}  // namespace

void WriteReport(const TBank& bank, const TReportFigures& f, std::ostream& out) {
  // The dates line is empty when no counted row has a day. The range after the dash is added only
  // when the last day differs from the first, so a single day shows once.
  out << "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Результаты тестирования</title>\n"
      << kStyle << "</head>\n<body>\n<h1>Результаты тестирования</h1>\n<p>Тест: <b>"
      << HtmlCp(bank.Comment) << "</b>, код предмета " << bank.Subject << ", заданий "
      << bank.Counter << ".</p>\n<p id=\"dates\">"
      << (f.FirstDay.empty() ? "" : "Дата: " + HtmlCp(f.FirstDay))
      << (f.LastDay != f.FirstDay ? " — " + HtmlCp(f.LastDay) : "")
      << "</p>\n<p id=\"summary\">Протоколов: " << f.Rows.size() << ", этого теста: " << f.Ours
      << ", завершено (не прервано): " << f.Done << ", не прошли проверку: " << f.Flagged
      << ".</p>\n";
  ParticipantTable(f.Rows, out);
  Histogram(f, out);
  TaskTable(f.Tasks, out);
  out << "</body>\n</html>\n";
}

// The page is written whatever status ReviewFolder returns, and that status is passed back to the
// caller unchanged.
int WriteReport(const std::string& folder, const std::string& bankPath, std::int32_t password,
                std::ostream& out, std::ostream& err) {
  TBank bank;
  LoadBankForAudit(bankPath, password, bank);
  // The auditor is built from the loaded bank, so it must come after LoadBankForAudit.
  const TAuditor auditor(bank);
  std::vector<TProtocolRow> rows;
  // The callback appends in the order ReviewFolder reports protocols. That order becomes the row
  // order of the table and decides ties in the ranking.
  const int status = ReviewFolder(folder, auditor, err,
                                  [&](const TReviewed& r) { rows.push_back(ReadProtocolRow(r)); });
  WriteReport(bank, ComputeReportFigures(bank.Counter, std::move(rows)), out);
  return status;
}

#pragma once
// zorkan-prot report: one self-contained HTML page (Russian, no scripts, charts
// as inline SVG, laid out for A4 paper) of a testing day: the participants'
// results with the audit of each protocol, the distribution of scores, and
// for each task how many saw it, the share answered right (by variant too),
// the average time and how well it tells the strong from the weak.

#include <cstdint>
#include <ostream>
#include <string>

#include "ReportFigures.h"
#include "storage/Banker.h"

// The page of a folder of protocols audited against the bank at bankPath:
// the bank is loaded as for the audit (TToolError when it cannot be), each
// protocol reviewed (ReviewFolder, whose status this returns) and the page
// written to out.
int WriteReport(const std::string& folder, const std::string& bankPath, std::int32_t password,
                std::ostream& out, std::ostream& err);

// The page of figures worked out already (ComputeReportFigures) for bank.
void WriteReport(const TBank& bank, const TReportFigures& figures, std::ostream& out);

#pragma once

#include "platform/report/PreparedReport.h"

class QPrinter;

namespace report {

// Prints report on printer as it is set up (a print dialog may have chosen the printer, the page
// range and the copies). Full-page coordinates, each sheet the paper size of its page. Copies the
// printer cannot make itself are printed one after another, collated. False when the printer
// refused the job.
bool PrintReport(QPrinter &printer, const PreparedReport &report);

// Prints report on the system's default printer without any dialog, one copy. With no printer
// installed, or when the job cannot start, the operator is told so in a message box; returns
// whether the job was handed to the printer.
bool PrintReportDirect(const PreparedReport &report);

} // namespace report

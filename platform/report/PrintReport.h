#pragma once

#include "platform/report/PreparedReport.h"

class QPrinter;

namespace report {

// Prints report on printer as it is set up (a print dialog may have chosen the printer, the page
// range and the copies). Full-page coordinates, each sheet the paper size of its page.
//
// A printer writing to a file is painted on directly; copies it cannot make itself are printed one
// after another, collated, and a PDF file gets the text maps of an exported one. A printer of the
// printing system (a named printer without a file) gets the job as a PDF document written here,
// as the export writes it (its text reads as printed), handed to the printing service with the
// printer's settings: the paper the printer takes for each page, the copies and their collation
// (the service makes them), the sides and the options of the print dialog.
// False when the printer or the printing service refused the job.
bool PrintReport(QPrinter &printer, const PreparedReport &report);

// Prints report on the system's default printer without any dialog, one copy. With no printer
// installed, or when the job cannot start, the operator is told so in a message box; returns
// whether the job was handed to the printer.
bool PrintReportDirect(const PreparedReport &report);

} // namespace report

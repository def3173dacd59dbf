#pragma once
#include "common/report/ReportTemplate.h"

#include <QPageLayout>

class QPagedPaintDevice;

// Lays a filled report out on pages and paints them on a printer, a PDF
// writer or the preview: header, body slice and footer per page.
namespace qxd {

// A4 in the template's orientation with 15 mm margins.
QPageLayout reportPageLayout(const FilledReport& report);

// Paints every page on a device whose page layout is set. Returns the number
// of pages, 0 when the device cannot be painted on.
int paintReport(const FilledReport& report, QPagedPaintDevice& device);

} // namespace qxd

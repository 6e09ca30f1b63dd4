#pragma once
// The commissioning report: a PDF of a whole tuning to hand over at the end of a job. The date,
// the port and the mode; every setting off the equalisers (levels, delays, corners, ...); each
// equaliser channel's chart as the window paints it, with the measurement where there is one
// and its residual, and a table of its bands; and where the tuning differs from a reference.
// Written in the language of the translators installed, through QPdfWriter, and saved as
// safely as a tuning file.
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "eqmath/curve.h"
#include "link/full_state.h"
#include "params/page_registry.h"

class RingWnd_WndTabs;

namespace app {

struct ReportMeasurement {
  const params::EqChannel* channel;
  eqmath::Curve curve;  // as read from its file
};

struct ReportRequest {
  QString tuning;  // what the tuning is: a file's name, or the window's
  QString port;
  QDateTime when;
  std::optional<devlink::FullStateBlock> reference;
  QString referenceName;
  std::vector<ReportMeasurement> measurements;
};

struct ReportTexts {
  Q_DECLARE_TR_FUNCTIONS(TuningReport)
};

// Writes the report of what access holds, painting the charts of host's pages (the
// measurements are drawn on them and stay). Empty when written, else why not.
QString WriteTuningReport(const QString& path, devlink::ParameterAccess& access,
                          RingWnd_WndTabs& host, const ReportRequest& request);

}  // namespace app

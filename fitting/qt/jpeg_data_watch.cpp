#include "fitting/qt/jpeg_data_watch.hpp"

#include <QString>
#include <QtGlobal>
#include <cstring>
#include <mutex>

namespace fitting::qt {
namespace {

// Each worker fits a picture of its own: the count is its thread's.
thread_local int data_missing_here = 0;
QtMessageHandler passed_on = nullptr;

// libjpeg's words for data that ended too soon (JWRN_HIT_MARKER and
// JWRN_JPEG_EOF); its other warnings (extraneous bytes between segments,
// which cameras write) are no missing pixels.
bool says_data_missing(const QString& message) {
  return message.contains(QStringLiteral("premature end of data segment"), Qt::CaseInsensitive) ||
         message.contains(QStringLiteral("premature end of JPEG file"), Qt::CaseInsensitive);
}

void listen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category != nullptr && std::strcmp(context.category, "qt.gui.imageio.jpeg") == 0 &&
      says_data_missing(message))
    ++data_missing_here;
  if (passed_on != nullptr) passed_on(type, context, message);
}

}  // namespace

JpegDataWatch::JpegDataWatch() {
  static std::once_flag once;
  std::call_once(once, [] { passed_on = qInstallMessageHandler(listen); });
  data_missing_here = 0;
}

bool JpegDataWatch::data_missing() const { return data_missing_here > 0; }

}  // namespace fitting::qt

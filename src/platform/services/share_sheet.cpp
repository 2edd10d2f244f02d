/*
 * Records a share request and writes it as one trace event.
 */
#include "platform/services/share_sheet.h"

#include "platform/diagnostics/trace.h"

namespace snow {

void TraceShare(Trace& trace, const ShareRequest& request) {
    auto ev = trace.Begin("share");
    if (!ev.Active()) {
        return;
    }
    JsonWriter& w = ev.W();
    w.Key("files").BeginArray();
    for (const auto& f : request.files) {
        w.String(f);
    }
    // The array must be closed before the next field, or the fields would land inside it.
    w.EndArray().Field("subject", request.subject).Field("text", request.text).Field("target", request.targetPackage);
}

void RecordingShareSheet::Share(const ShareRequest& request) {
    shared.push_back(request);
    TraceShare(m_trace, request);
}

} // namespace snow

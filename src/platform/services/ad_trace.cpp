/*
 * Turns ad requests, provider events and outcomes into JSON records under the "ads" name of the
 * trace. Each method takes the same path: it begins an event, asks whether the event is active,
 * and only then writes fields through the event's writer, so an inactive trace costs no field
 * writing. Requests carry a "call" field while provider events and outcomes carry an "event"
 * field, which tells the two directions apart. Nothing is kept between calls, so each record must
 * name its ad by itself.
 */
#include "platform/services/ad_trace.h"

#include "platform/diagnostics/trace.h"

namespace snow {

namespace {
// Unknown leaves the switch and shares the last return with any value outside the enumeration.
std::string_view GenderName(AdGender g) {
    switch (g) {
    case AdGender::Male:
        return "male";
    case AdGender::Female:
        return "female";
    case AdGender::Unknown:
        break;
    }
    return "unknown";
}
} // namespace

// The views returned point at string literals, so a caller may keep them for as long as the
// program runs.
std::string_view ShowResultName(ShowResult result) {
    switch (result) {
    case ShowResult::Finished:
        return "finished";
    case ShowResult::Skipped:
        return "skipped";
    case ShowResult::Failed:
        break;
    }
    return "failed";
}

void AdTrace::Call(std::string_view ad, std::string_view call) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W().Field("ad", ad).Field("call", call);
    }
}

// `key` becomes a field name of the same object, so it must differ from "ad" and "call" to keep
// the names unique.
void AdTrace::Call(std::string_view ad, std::string_view call, std::string_view key, std::string_view value) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W().Field("ad", ad).Field("call", call).Field(key, value);
    }
}

void AdTrace::BannerCreated(std::string_view unit, AdSize /*size*/, AdPosition position) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W()
            .Field("ad", "banner")
            .Field("call", "create")
            .Field("unit", unit)
            .Field("size", "smart")
            .Field("position", position == AdPosition::Top ? "top" : "bottom");
    }
}

void AdTrace::Load(std::string_view ad, std::string_view unit, const AdRequest& request) const {
    auto ev = m_trace.Begin("ads");
    if (!ev.Active()) {
        return;
    }
    JsonWriter& w = ev.W();
    w.Field("ad", ad).Field("call", "load").Field("unit", unit);
    // Opens an object that stays open to the end of the method; a return before the closing calls
    // would leave the JSON unbalanced.
    w.Key("request").BeginObject();
    w.Key("testDevices").BeginArray();
    for (const auto& d : request.testDevices) {
        w.String(d);
    }
    w.EndArray().Key("keywords").BeginArray();
    for (const auto& k : request.keywords) {
        w.String(k);
    }
    w.EndArray().Field("gender", GenderName(request.gender));
    // The date is written as [year, month, day] without a check, so an unset birthday shows
    // whatever its fields hold.
    w.Key("birthday").BeginArray();
    w.Int(request.birthday.year).Int(request.birthday.month).Int(request.birthday.day).EndArray();
    w.Field("childDirected", request.tagForChildDirectedTreatment);
    w.Key("extras").BeginObject();
    for (const auto& [k, v] : request.extras) {
        w.Field(k, v);
    }
    // The first call closes "extras", the second "request".
    w.EndObject().EndObject();
}

void AdTrace::VideoInitialize(std::string_view gameId, bool testMode) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W().Field("ad", "video").Field("call", "initialize").Field("gameId", gameId).Field("testMode", testMode);
    }
}

void AdTrace::Event(std::string_view ad, std::string_view event) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W().Field("ad", ad).Field("event", event);
    }
}

void AdTrace::Failed(std::string_view ad, std::string_view message) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W().Field("ad", ad).Field("event", "failed").Field("message", message);
    }
}

void AdTrace::Rewarded(const AdReward& reward) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W()
            .Field("ad", "rewardedVideo")
            .Field("event", "rewarded")
            .Field("type", reward.type)
            .FieldFloat("amount", reward.amount);
    }
}

void AdTrace::VideoResult(std::string_view placement, ShowResult result) const {
    auto ev = m_trace.Begin("ads");
    if (ev.Active()) {
        ev.W().Field("ad", "video").Field("event", "result").Field("placement", placement).Field(
            "result", ShowResultName(result));
    }
}

} // namespace snow

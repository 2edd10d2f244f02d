#pragma once

#include <string>
#include <utility>
#include <vector>

namespace snow {

enum class AdGender : int32_t { Unknown, Male, Female };

struct AdBirthday {
    int year = 0; ///< 0: not given
    int month = 0;
    int day = 0;
};

/// What an ad network is told about the request: who is testing, what the app is about, whom it targets.
struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    AdGender gender = AdGender::Unknown;
    AdBirthday birthday;
    bool tagForChildDirectedTreatment = false;
    std::vector<std::pair<std::string, std::string>> extras;
};

/// Builds a request one setting at a time, as the networks' own builders do.
class AdRequestBuilder {
public:
    AdRequestBuilder& AddTestDevice(std::string id) {
        m_request.testDevices.push_back(std::move(id));
        return *this;
    }
    AdRequestBuilder& AddKeyword(std::string keyword) {
        m_request.keywords.push_back(std::move(keyword));
        return *this;
    }
    AdRequestBuilder& SetGender(AdGender gender) {
        m_request.gender = gender;
        return *this;
    }
    AdRequestBuilder& SetBirthday(AdBirthday birthday) {
        m_request.birthday = birthday;
        return *this;
    }
    AdRequestBuilder& TagForChildDirectedTreatment(bool tag) {
        m_request.tagForChildDirectedTreatment = tag;
        return *this;
    }
    AdRequestBuilder& AddExtra(std::string key, std::string value) {
        m_request.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    [[nodiscard]] AdRequest Build() const { return m_request; }

private:
    AdRequest m_request;
};

} // namespace snow

#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/assets/scene_file.h"

namespace snow::scene_file {

/// The scene's templates and their expansion: a template copied at each use with its parameters substituted, every
/// copy charged against the expanded weight a scene may reach, and a template that contains itself refused.
class SceneTemplates {
public:
    /// Adds a file's "templates"; a name defined twice fails the load.
    void Merge(const json& templates, const std::string& from);
    /// Replaces a template reference by the template's copy, its parameters substituted and the reference's own
    /// keys on top; `chain` collects the templates used, so that one that contains itself is caught.
    json Expand(json o, const std::string& parentPath, std::vector<std::string>& chain);
    /// While the children of an object made from `templates` are built, those templates may not be used again.
    void EnterChildrenOf(const std::vector<std::string>& templates);
    void LeaveChildrenOf(const std::vector<std::string>& templates);

private:
    using TextParams = std::vector<std::pair<std::string, std::string>>;
    void Charge(size_t weight, const std::string& path);
    void Substitute(json& v, const json& params, const TextParams& texts, const std::string& path);

    json m_templates = json::object();
    std::map<std::string, size_t, std::less<>> m_templateWeights;
    std::vector<std::string> m_active; ///< templates of the objects above the one being built
    size_t m_weight = 0;
};

} // namespace snow::scene_file

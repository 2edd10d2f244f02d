/*
 * Stores templates by name and turns an object that refers to one into a plain object. Expand
 * follows references in a loop: it charges the template's weight, copies it, substitutes
 * parameters and lays the reference's own keys on top, until no "template" key is left. It does
 * not descend into "children"; their entries need their own Expand calls, made between
 * EnterChildrenOf and LeaveChildrenOf so that cycles through children are seen. One running weight
 * is shared by every expansion and never goes down.
 */
#include "platform/assets/scene_templates.h"

#include <algorithm>
#include <utility>

#include "platform/diagnostics/shown_text.h"

namespace snow::scene_file {

void SceneTemplates::Merge(const json& templates, const std::string& from) {
    if (!templates.is_object()) {
        throw LoadError("", "templates", "must be an object of named objects (in " + from + ")");
    }
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        if (m_templates.contains(it.key())) {
            throw LoadError("", "templates", "template '" + it.key() + "' is defined twice (again in " + from + ")");
        }
        int depth = 0;
        // Weighed once here, so Expand can charge each use without walking the template again.
        // Both maps get the same keys, which is why Expand looks up the weight without a test of
        // its own.
        m_templateWeights[it.key()] = Weight(it.value(), depth);
        m_templates[it.key()] = it.value();
    }
}

void SceneTemplates::Charge(size_t weight, const std::string& path) {
    // Callers charge before they store the copy, so an oversized expansion stops early. Three uses
    // of a template of weight 10 add 30; a total equal to the limit still passes.
    m_weight += weight;
    if (m_weight > kMaxExpandedWeight) {
        throw LoadError(path, "template",
                        "templates expand the scene beyond " + std::to_string(kMaxExpandedWeight / (1024 * 1024)) +
                            " M values and bytes");
    }
}

void SceneTemplates::Substitute(json& v, const json& params, const TextParams& texts, const std::string& path) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // A whole-string "$p" takes the parameter with its JSON type, so 3 stays a number. "${p}"
        // is left to the text branch, and a "$p" without such a parameter stays as it is.
        if (s.size() > 1 && s[0] == '$' && s[1] != '{' && params.contains(s.substr(1))) {
            const json& value = params.at(s.substr(1));
            int depth = 0;
            Charge(Weight(value, depth), path);
            if (depth > kMaxJsonDepth) {
                throw LoadError(path, "params", "parameters nest deeper than " + std::to_string(kMaxJsonDepth));
            }
            // The string s lives inside v and is gone after this assignment, hence the immediate
            // return. The pasted value is not searched for parameters in this pass.
            v = value;
            return;
        }
        if (s.find("${") == std::string::npos) {
            return;
        }
        std::string out = s;
        for (const auto& [key, text] : texts) {
            // The search resumes after the inserted text, so a parameter p whose text contains
            // "${p}" cannot loop forever. Keys later in the list do see text inserted by earlier
            // ones.
            for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + text.size())) {
                out.replace(at, key.size(), text);
                if (out.size() > kMaxStringBytes) {
                    throw LoadError(path, "params",
                                    "a substituted text grows beyond " + std::to_string(kMaxStringBytes / 1024) +
                                        " KiB");
                }
            }
        }
        // A string with no matching parameter, such as an unknown "${x}", is unchanged and costs
        // nothing.
        if (out != s) {
            Charge(out.size(), path);
            v = std::move(out);
        }
    } else if (v.is_array() || v.is_object()) {
        for (auto& e : v) {
            Substitute(e, params, texts, path);
        }
    }
}

json SceneTemplates::Expand(json o, const std::string& parentPath, std::vector<std::string>& chain) {
    if (!o.is_object()) {
        throw LoadError(parentPath, "", "an object entry must be a JSON object, got " + TypeName(o));
    }
    while (o.contains("template")) {
        const bool named = o.contains("name") && o.at("name").is_string();
        const std::string shown = named ? ShownText(o.at("name").get_ref<const std::string&>()) : "?";
        const std::string here = parentPath.empty() ? shown : parentPath + "/" + shown;
        if (static_cast<int>(chain.size()) >= kMaxTemplateChain) {
            throw LoadError(parentPath, "template", "templates nest too deeply");
        }
        std::string name = o.at("template").is_string() ? o.at("template").get<std::string>() : "";
        if (!m_templates.contains(name)) {
            throw LoadError(here, "template", "unknown template '" + ShownText(name) + "'");
        }
        // The chain catches a template that refers to itself through "template" keys; m_active
        // catches one that appears again among its own children. Siblings may share a template,
        // since LeaveChildrenOf has removed it by then.
        const bool cycle = std::find(chain.begin(), chain.end(), name) != chain.end() ||
                           std::find(m_active.begin(), m_active.end(), name) != m_active.end();
        if (cycle) {
            throw LoadError(here, "template", "template '" + ShownText(name) + "' contains itself");
        }
        chain.push_back(name);
        Charge(m_templateWeights.at(name), here);
        json expanded = m_templates.at(name);
        if (o.contains("params")) {
            const json& params = o.at("params");
            if (!params.is_object()) {
                throw LoadError(here, "params", "expected an object, got " + TypeName(params));
            }
            TextParams texts;
            for (auto it = params.begin(); it != params.end(); ++it) {
                // Strings go in without quotes and other values as their JSON text: 3 becomes "3"
                // and true becomes "true".
                texts.emplace_back("${" + it.key() + "}",
                                   it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
            }
            // Runs before the reference's keys are added, so those are not substituted. It does
            // rewrite the template's own "params", which lets {"q": "$p"} hand p on to the next
            // template in the chain.
            Substitute(expanded, params, texts, here);
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            // Copying "template" would overwrite the one the template itself may have, and the
            // next turn would report a false cycle.
            if (it.key() == "template" || it.key() == "params") {
                continue;
            }
            if (it.key() == "components" || it.key() == "children") {
                for (auto& extra : it.value()) {
                    // Lists are appended, not replaced: two components in the template and one in
                    // the reference give three, the template's first. If the template has no such
                    // list, push_back makes one from null.
                    expanded[it.key()].push_back(std::move(extra));
                }
            } else {
                expanded[it.key()] = std::move(it.value());
            }
        }
        // Without this test a non-object would leave the loop as a finished object, since it has
        // no "template" key.
        if (!expanded.is_object()) {
            throw LoadError(here, "template", "template '" + ShownText(name) + "' is not an object");
        }
        o = std::move(expanded);
    }
    return o;
}

void SceneTemplates::EnterChildrenOf(const std::vector<std::string>& templates) {
    m_active.insert(m_active.end(), templates.begin(), templates.end());
}

void SceneTemplates::LeaveChildrenOf(const std::vector<std::string>& templates) {
    // Cuts by count, not by name, so calls must nest and pass the same list as the matching
    // EnterChildrenOf: [A] entered with [B, C] is [A, B, C], and leaving gives [A] again.
    m_active.resize(m_active.size() - templates.size());
}

} // namespace snow::scene_file

#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/diagnostics/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace snow {

/// The base of the game's managers: one object per type, reached through `Instance()`. It returns the object the
/// scene holds, creates one on demand when there is none, reports a scene holding more than one, and hands out
/// nothing once an object of the type has been destroyed (for types that keep this destroy step).
template <class T>
class Singleton : public Behaviour {
public:
    [[nodiscard]] static T* Instance() {
        Register();
        if (s_applicationIsQuitting) {
            Log::Warning("[Singleton] Instance '" + std::string(T::kTypeName) +
                         "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(s_lock);
        if (!s_instance.Get()) {
            Scene& scene = Engine::Get().GetScene();
            std::vector<T*> found;
            scene.FindAll<T>(found);
            s_instance = found.empty() ? nullptr : found.front();
            if (found.size() > 1) {
                Log::Error("[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                           "Reopenning the scene might fix it.");
                return s_instance.Get();
            }
            if (!s_instance.Get()) {
                SceneObject* object = scene.CreateObject("New Object");
                T* created = object->AddComponent<T>();
                s_instance = created;
                object->SetName("(singleton) " + std::string(T::kTypeName));
                object->KeepAcrossSceneLoads();
                Log::Info("[Singleton] An instance of " + std::string(T::kTypeName) + " is needed in the scene, so '" +
                          object->Name() + " (SceneObject)' was created to survive scene loads.");
            }
        }
        return s_instance.Get();
    }

    /// Destroy step: from now on the type hands out nothing.
    void OnDestroyed() override {
        Register();
        s_applicationIsQuitting = true;
    }

protected:
    /// Set once an object of T has been destroyed; never cleared while the process runs.
    static inline bool s_applicationIsQuitting = false;

private:
    static void Register() {
        if (!s_registered) {
            s_registered = true;
            RegisterStaticReset(&Reset);
        }
    }
    static void Reset() {
        s_instance = nullptr;
        s_applicationIsQuitting = false;
    }
    static inline Ref<T> s_instance;
    static inline std::recursive_mutex s_lock;
    static inline bool s_registered = false;
};

} // namespace snow

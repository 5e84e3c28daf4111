/*
 * Keeps asset loaders under a key joined from their paths, loads them as one batch and passes them
 * on from one cache to the next. Loaders are requested first, then Load starts them and reports
 * once when all have finished; requests and fetches are refused in between. FetchLoader also keeps
 * a most-recent-first list for each loader type that has a retention limit. TakeOver uses those
 * lists to carry entries over from an earlier cache, and Release gives up whatever is left.
 */
#include "player/engine/resource_cache.h"

#include <algorithm>

#include "player/engine/story_context.h"

namespace Taleweave::Player {

ResourceCache::RetentionSwitch ResourceCache::retentionEnabled;

// The switch holds no value itself: reading and writing it go to the current story's context, so
// each story has its own setting behind the one static name.
ResourceCache::RetentionSwitch::operator bool() const { return StoryContext::Current().resourceRetention; }

ResourceCache::RetentionSwitch& ResourceCache::RetentionSwitch::operator=(bool enabled) {
    StoryContext::Current().resourceRetention = enabled;
    return *this;
}

std::vector<std::string> IResourcePreloader::BundlePaths(std::string_view bundle,
                                                         const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size() + 1);
    out.emplace_back(bundle);
    out.insert(out.end(), paths.begin(), paths.end());
    return out;
}

// Joins the paths with '@': {"ui", "icon"} becomes "ui@icon". An empty list gives an empty key,
// which requests and fetches turn away.
std::string IResourcePreloader::JoinKey(const std::vector<std::string>& paths) {
    std::string key;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) key += '@';
        key += paths[i];
    }
    return key;
}

ResourceCache::ResourceCache() : state_(std::make_shared<LoadState>()) {}

ResourceCache::~ResourceCache() = default;

const ResourceCache::Entry* ResourceCache::Find(std::string_view key) const {
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second.get();
}

void ResourceCache::RequestLoader(const std::vector<std::string>& paths, LoaderFactory make) {
    if (state_->loading) return;
    std::string key = JoinKey(paths);
    // A known key keeps its entry, and `make` is not called for it.
    if (key.empty() || entries_.contains(key)) return;
    auto entry = std::make_shared<Entry>();
    entry->paths = paths;
    entry->loader = make();
    entries_.insert_or_assign(std::move(key), std::move(entry));
}

void ResourceCache::SetLoaderRetention(std::type_index loader, std::int32_t limit) {
    if (!retentionEnabled) return;
    if (!limits_) limits_ = std::make_unique<Limits>();
    auto [at, inserted] = limits_->try_emplace(loader);
    // Setting a limit again keeps the list of recent keys; a smaller limit takes effect at the
    // next Touch.
    at->second.limit = limit;
}

AssetLoader* ResourceCache::FetchLoader(const std::vector<std::string>& paths) {
    if (state_->loading) return nullptr;
    const std::string key = JoinKey(paths);
    if (key.empty()) return nullptr;
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    // Hold the entry: touching the retention list does not remove entries, but keep the
    // loader valid whatever happens to the map.
    const std::shared_ptr<Entry> entry = found->second;
    if (limits_ && entry->loader) {
        const AssetLoader& loader = *entry->loader;
        // typeid of a reference to a polymorphic object gives its actual class, so a limit applies
        // to loaders of exactly the type it was set for.
        auto list = limits_->find(std::type_index(typeid(loader)));
        if (list != limits_->end()) Touch(list->second, key);
    }
    return entry->loader.get();
}

// Moves `key` to the front of the list, most recent first, and unmarks what falls beyond the
// limit. Unmarked entries stay in this cache; the mark only counts when TakeOver is asked to keep
// retained ones.
void ResourceCache::Touch(RetentionList& list, const std::string& key) {
    auto& recent = list.recent;
    auto at = std::find(recent.begin(), recent.end(), key);
    if (at == recent.end()) {
        auto found = entries_.find(key);
        if (found == entries_.end() || !found->second->loader) return;
        found->second->retained = true;
        recent.insert(recent.begin(), key);
    } else if (at != recent.begin()) {
        // Brings the key to the front and shifts those before it back by one: with c touched, [a,
        // b, c] becomes [c, a, b].
        std::rotate(recent.begin(), at, at + 1);
    }
    // A limit below 1 means no trimming. With limit 2, [d, a, b] unmarks b and keeps [d, a].
    if (list.limit >= 1 && recent.size() > static_cast<std::size_t>(list.limit)) {
        for (std::size_t i = static_cast<std::size_t>(list.limit); i < recent.size(); ++i) {
            auto found = entries_.find(recent[i]);
            if (found != entries_.end()) found->second->retained = false;
        }
        recent.resize(static_cast<std::size_t>(list.limit));
    }
}

void ResourceCache::Load(std::function<void()> onComplete) {
    const std::size_t count = entries_.size();
    if (count == 0) {
        if (onComplete) onComplete();
        return;
    }
    state_->loading = true;

    // One run of the load; loaders complete into it, also after the cache is gone.
    struct Run {
        std::size_t remaining = 0;
        std::function<void()> onComplete;
        std::weak_ptr<LoadState> state;
    };
    auto run = std::make_shared<Run>();
    // Set to the full count before any loader starts, so loaders that finish within their Load
    // call cannot bring it to zero early.
    run->remaining = count;
    run->onComplete = std::move(onComplete);
    run->state = state_;
    auto complete = [](const std::shared_ptr<Run>& r) {
        if (r->remaining == 0) return;
        if (--r->remaining > 0) return;
        const std::shared_ptr<LoadState> state = r->state.lock();
        if (!state) return;  // the cache is gone: nobody waits for it
        // Cleared before the callback runs, so that the callback can fetch, request and load
        // again.
        state->loading = false;
        std::function<void()> done = std::move(r->onComplete);
        if (done) done();
    };

    // Works on a copy, because a loader may call back at once and the completion callback may
    // change the map. The shared pointers also keep the entries alive until the loop is done.
    std::vector<std::shared_ptr<Entry>> snapshot;
    snapshot.reserve(count);
    for (const auto& [key, entry] : entries_) snapshot.push_back(entry);
    for (const auto& entry : snapshot) {
        // Entries already started, such as those taken over from another cache, are not loaded a
        // second time but still count towards the end. If no entry needs loading, onComplete runs
        // before Load returns.
        if (entry->started || !entry->loader) {
            complete(run);
            continue;
        }
        entry->started = true;
        auto once = std::make_shared<bool>(false);
        entry->loader->Load(entry->paths, [run, once, complete] {
            if (*once) return;  // a loader that calls back twice counts once
            *once = true;
            complete(run);
        });
    }
}

void ResourceCache::TakeOver(ResourceCache* previous, bool keepRetained) {
    if (previous == nullptr || previous == this) return;
    if (keepRetained && previous->limits_) {
        // The keys are collected first, since erasing from the map while walking it would
        // invalidate the iterator.
        std::vector<std::string> retained;
        for (const auto& [key, entry] : previous->entries_) {
            if (entry->retained) retained.push_back(key);
        }
        for (const std::string& key : retained) {
            auto found = previous->entries_.find(key);
            entries_.insert_or_assign(key, found->second);
            previous->entries_.erase(key);
        }
        limits_ = std::move(previous->limits_);
    }
    // For keys both caches have, the previous entry replaces the one requested here. With {a, b}
    // here and {b, c} before, b comes over as it is and only c stays behind for the previous cache
    // to release.
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) keys.push_back(key);
    for (const std::string& key : keys) {
        auto found = previous->entries_.find(key);
        if (found == previous->entries_.end()) continue;
        std::shared_ptr<Entry> loaded = found->second;
        previous->entries_.erase(key);
        entries_.insert_or_assign(key, std::move(loaded));
    }
}

void ResourceCache::Release() {
    // Detach first, so that a loader's Release cannot see a half-emptied cache.
    auto entries = std::move(entries_);
    entries_.clear();
    limits_.reset();
    // A load still running belongs to what was released: a fresh state lets the cache take
    // requests and loads again, and the old run, whose state is now gone, never calls back.
    state_ = std::make_shared<LoadState>();
    // Entries that TakeOver moved to another cache are no longer in this map, so their loaders are
    // not released here.
    for (const auto& [key, entry] : entries) {
        if (entry->loader) entry->loader->Release();
    }
}

}  // namespace Taleweave::Player

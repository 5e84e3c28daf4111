#pragma once
// ContentLoader: turns a chapter's downloaded content files (scene data, the chapter with
// its commands) into objects of the story engine's registered types. It maps the older
// stored names of those types to the present ones and stands a placeholder command in for
// every command type the program lacks, so that the rest of the content still loads.
//
// The loader knows the engine's types only through the registry: the engine gives it the
// classes to make for the older names (ContentLoader::Types) and instantiates the typed
// operations with its own Scene2DData and Chapter.

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/binary_serializer.h"
#include "common/resource_source.h"
#include "platform/core/log.h"

namespace Taleweave::Common {

class ContentLoader {
public:
    // Stored names of older content that the loader maps.
    static constexpr std::string_view kOldScene2DDataName = "Taleweave.Player.DramaApp.Scene2DData";
    static constexpr std::string_view kOldDramaName = "Taleweave.Player.DramaApp.Drama";
    static constexpr std::string_view kOldEpisodeName = "Taleweave.Player.DramaApp.Drama+Episode";
    static constexpr std::string_view kOldChapterName = "Taleweave.Player.DramaApp.Drama+Chapter";
    static constexpr std::string_view kCommandPrefix = "Taleweave.Player.Commands.";

    // The classes made for the older names; a null entry maps nothing.
    struct Types {
        const ClassInfo* scene2DData = nullptr;     // for kOldScene2DDataName, in scene data
        const ClassInfo* drama = nullptr;           // for kOldDramaName, in chapters
        const ClassInfo* episode = nullptr;         // for kOldEpisodeName, in chapters
        const ClassInfo* chapter = nullptr;         // for kOldChapterName, in chapters
        const ClassInfo* missingCommand = nullptr;  // for unknown command types, in chapters
    };

    using TypeResolver = std::function<ObjectPtr(std::string_view storedTypeName)>;

    explicit ContentLoader(Types types) : types_(types) {}

    // The reading options for each kind of content: messages are dropped, and the resolver
    // maps that kind's older names (asked only for names the registry lacks).
    ReadOptions SceneDataOptions() const;
    ReadOptions ChapterOptions() const;

    // From bytes: the object, or the reason there is none (absent bytes, unreadable or
    // damaged content, running out of memory: kOutOfMemory).
    template <class TScene>
    Result<std::shared_ptr<TScene>> LoadScene2DData(const std::vector<std::uint8_t>* bytes) const {
        if (!bytes) return Fail("no bytes");
        return Read<TScene>(std::span<const std::uint8_t>(*bytes), SceneDataOptions());
    }
    template <class TChapter>
    Result<std::shared_ptr<TChapter>> LoadChapter(const std::vector<std::uint8_t>* bytes) const {
        if (!bytes) return Fail("no bytes");
        return Read<TChapter>(std::span<const std::uint8_t>(*bytes), ChapterOptions());
    }

    // The message of a read that ran out of memory.
    static constexpr std::string_view kOutOfMemory = "ContentLoader: not enough memory to read the content";

    // From a resource path through `source`: `onResult` is called exactly once, with the
    // object or null (no source, an empty path, missing or damaged content, also a read that
    // fails), after the source's release action has run. A read that fails is logged with its
    // reason; missing content is the source's to tell.
    template <class TScene>
    void LoadScene2DData(IResourceSource* source, std::string_view path,
                         std::function<void(std::shared_ptr<TScene>)> onResult) const {
        ReadBin<TScene>(source, path, std::move(onResult), SceneDataOptions());
    }
    template <class TChapter>
    void LoadChapter(IResourceSource* source, std::string_view path,
                     std::function<void(std::shared_ptr<TChapter>)> onResult) const {
        ReadBin<TChapter>(source, path, std::move(onResult), ChapterOptions());
    }

    // Any stored type T with the caller's resolver; messages are dropped.
    template <class T>
    void ReadBin(IResourceSource* source, std::string_view path, std::function<void(std::shared_ptr<T>)> onResult,
                 TypeResolver resolver) const {
        ReadOptions options;
        options.onError = [](std::string_view) {};
        options.typeResolver = std::move(resolver);
        ReadBin<T>(source, path, std::move(onResult), std::move(options));
    }

private:
    // Deserialize, with an allocation failure turned into the loader's own error.
    template <class T>
    static Result<std::shared_ptr<T>> Read(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
        try {
            return BinarySerializer::Deserialize<T>(bytes, options);
        } catch (const std::bad_alloc&) {
            return Fail(std::string(kOutOfMemory));
        } catch (const std::length_error&) {
            return Fail(std::string(kOutOfMemory));
        }
    }

    template <class T>
    static void ReadBin(IResourceSource* source, std::string_view path,
                        std::function<void(std::shared_ptr<T>)> onResult, ReadOptions options) {
        IResourceSource::LoadData(
            source, path,
            [onResult = std::move(onResult), options = std::move(options), where = std::string(path)](
                const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
                std::shared_ptr<T> result;
                if (data && size >= 0) {
                    // Damaged content, or too little memory: still one answer, none.
                    Result<std::shared_ptr<T>> read =
                        Read<T>(std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)), options);
                    if (read) {
                        result = std::move(*read);
                    } else {
                        Platform::ProcessLog().Warning("ContentLoader: cannot read \"" + where + "\": " + read.error());
                    }
                }
                if (release) release();
                onResult(std::move(result));
            });
    }

    Types types_;
};

}  // namespace Taleweave::Common

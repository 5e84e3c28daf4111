#pragma once
// Sample records for the reflection tests: a small story model (polymorphic commands, a
// chapter with a nested state type, a choice with a property), a scene with a base, lists,
// maps, enumerations and optionals, and a wire record with a read-only field.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"

namespace Taleweave::Common::Samples {

enum class Orientation : std::int32_t { Portrait = 0, Landscape = 1 };
enum class Tint : std::uint8_t { None = 0, Warm = 7, Cold = 200 };

struct Command {
    virtual ~Command() = default;
    std::string id;
    float startTime = 0;
};

struct Jump : Command {
    std::string nextID;
};

struct Choice : Command {
    std::string nextID;
    const std::optional<std::string>& Text() const { return text_; }
    void SetText(std::optional<std::string> text) {
        ++setterCalls;
        text_ = std::move(text);
    }
    int setterCalls = 0;  // not reflected

private:
    std::optional<std::string> text_;
};

struct PremiumChoice : Choice {};

struct MoveObject : Command {
    virtual float Duration() const = 0;
    std::string objectID;
    float time = 0;
};

struct MoveObjectXY : MoveObject {
    float Duration() const override { return time; }
    float x = 0;
    float y = 0;
    float scale = 1.0f;
};

// Not described itself; placed first so that the described base sits at an offset.
struct Padding {
    virtual ~Padding() = default;
    double padding[3] = {1, 2, 3};
};
struct OffsetCommand : Padding, Command {
    std::int32_t count = 0;
};

// Described but never registered.
struct StrayCommand : Command {};

struct Chapter {
    struct CommandState {
        std::string id;
        std::vector<std::shared_ptr<Command>> commands;
    };
    std::string id;
    std::vector<CommandState> states;
};

struct Layer {
    std::string name;
    std::int32_t order = 0;
    Tint tint = Tint::None;
};

struct SceneBase {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // A property in the base that a data field of the subclass shadows.
    std::string Label() const { return label_; }
    void SetLabel(std::string label) { label_ = std::move(label); }

private:
    std::string label_;
};

struct Scene : SceneBase {
    std::string label;  // found before the base's property of the same name
    Orientation orientation = Orientation::Portrait;
    std::vector<Layer> layers;
    std::vector<std::string> frames;
    OrderedMap<std::string, std::string> variables;
    OrderedMap<std::int32_t, std::vector<float>> curves;
    OrderedMap<Tint, std::shared_ptr<Command>> byTint;
    std::optional<std::int32_t> limit;
    std::optional<std::string> caption;
    std::shared_ptr<Chapter> chapter;
    std::int64_t big = 0;
    std::uint64_t huge = 0;
    std::int8_t tiny = 0;
    std::uint16_t word = 0;
    char16_t letter = 0;
    bool flag = false;
    double precise = 0;
};

struct ProgressParams {
    std::string id = "050004";
    std::int32_t dramaId = 0;
    std::int32_t slot = 0;
};

// Made only through its factory.
class Sealed {
public:
    static int made;
    std::int32_t value = 0;

private:
    Sealed() { ++made; }
    friend void Describe(ClassBuilder<Sealed>& b);
};

// Self-referencing shapes.
struct Node {
    std::vector<Node> children;
    std::shared_ptr<Node> next;
};

void Describe(EnumBuilder<Orientation>& b);
void Describe(EnumBuilder<Tint>& b);
void Describe(ClassBuilder<Command>& b);
void Describe(ClassBuilder<Jump>& b);
void Describe(ClassBuilder<Choice>& b);
void Describe(ClassBuilder<PremiumChoice>& b);
void Describe(ClassBuilder<MoveObject>& b);
void Describe(ClassBuilder<MoveObjectXY>& b);
void Describe(ClassBuilder<OffsetCommand>& b);
void Describe(ClassBuilder<StrayCommand>& b);
void Describe(ClassBuilder<Chapter>& b);
void Describe(ClassBuilder<Chapter::CommandState>& b);
void Describe(ClassBuilder<Layer>& b);
void Describe(ClassBuilder<SceneBase>& b);
void Describe(ClassBuilder<Scene>& b);
void Describe(ClassBuilder<ProgressParams>& b);
void Describe(ClassBuilder<Sealed>& b);
void Describe(ClassBuilder<Node>& b);

// Registers every sample class but StrayCommand.
void RegisterSampleTypes();

}  // namespace Taleweave::Common::Samples

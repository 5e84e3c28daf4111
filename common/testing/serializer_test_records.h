#pragma once
// Record types for the object image tests: a point in the form of the format's example,
// variants of it with members added or removed, a small command hierarchy, and a record
// with every kind of member.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"

namespace Taleweave::Common::SerializerTest {

struct Point {  // "Demo.Point"
    std::int32_t x = 0;
    std::string label;
};
struct PointOnlyX {  // "Demo.PointOnlyX"
    std::int32_t x = 0;
};
struct PointExtra {  // "Demo.PointExtra"
    std::int32_t x = 0;
    std::string label;
    std::int32_t extra = 77;
};
struct Empty {};  // "Demo.Empty"

enum class Orientation : std::int32_t { Portrait = 0, Landscape = 1 };

struct Command {  // "Demo.Commands.Command"
    virtual ~Command() = default;
    std::string id;
    float startTime = 0;
};
struct Say : Command {  // "Demo.Commands.Say"
    std::string text;
    std::string speaker;
};
struct Wait : Command {  // "Demo.Commands.Wait"
    float seconds = 0;
};
struct Jump : Command {  // "Demo.Commands.Jump"
    std::string target;
    bool keepState = false;
};

struct Everything {  // "Demo.Everything"
    bool flag = false;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    char16_t ch = 0;
    std::int32_t i32 = 0;
    float f = 0;
    std::string text;
    Orientation orientation = Orientation::Portrait;
    std::vector<std::int32_t> numbers;
    std::vector<std::string> words;
    OrderedMap<std::string, std::string> table;
    OrderedMap<std::int32_t, float> weights;
    Point point;
    std::shared_ptr<Command> command;
    std::vector<std::shared_ptr<Command>> commands;
    std::optional<std::int32_t> maybe;
    std::vector<std::vector<std::int32_t>> grid;
    const std::string& Title() const { return title_; }
    void SetTitle(std::string v) { title_ = std::move(v); }

private:
    std::string title_ = "untitled";
};

struct Wide {  // "Demo.Wide": a 64-bit member the image cannot hold
    std::int64_t big = 0;
};

void Describe(ClassBuilder<Point>& b);
void Describe(ClassBuilder<PointOnlyX>& b);
void Describe(ClassBuilder<PointExtra>& b);
void Describe(ClassBuilder<Empty>& b);
void Describe(EnumBuilder<Orientation>& b);
void Describe(ClassBuilder<Command>& b);
void Describe(ClassBuilder<Say>& b);
void Describe(ClassBuilder<Wait>& b);
void Describe(ClassBuilder<Jump>& b);
void Describe(ClassBuilder<Everything>& b);
void Describe(ClassBuilder<Wide>& b);

void RegisterSerializerTestTypes();

}  // namespace Taleweave::Common::SerializerTest

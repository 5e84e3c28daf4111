/*
 * Checks that a dispatch table runs a handler only when the object's own class has an entry, and
 * that its bool result says whether one ran. The handlers write to a string log that travels
 * through the table as an extra argument, so comparing the log shows which ran, in what order and
 * on what object. The last test looks at the listing of entries before and after a table is built.
 */
#include "platform/core/type_dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Taleweave::Platform {
namespace {

struct Shape {
    // The virtual destructor makes the hierarchy polymorphic, so typeid on a Shape reference
    // yields the object's real class.
    virtual ~Shape() = default;
};
struct Square : Shape {
    int side = 2;
};
struct Tile final : Square {};
struct Circle final : Shape {};

struct Painter {
    void PaintSquare(const Square& square, std::vector<std::string>& log) {
        log.push_back("square " + std::to_string(square.side));
    }
    void PaintCircle(const std::shared_ptr<Circle>& circle, std::vector<std::string>& log) {
        // The caller still holds its pointer while this runs, so a count above 1 shows that the
        // handler's pointer shares ownership with it.
        log.push_back(circle.use_count() > 1 ? "shared circle" : "circle");
    }
    void PaintAnySquare(const std::shared_ptr<Square>& square, std::vector<std::string>& log) {
        log.push_back("any square " + std::to_string(square->side));
    }
};

TEST(TypeDispatchTest, PicksTheHandlerOfTheExactClassOnly) {
    using ByReference = TypeDispatch<Painter, const Shape&, std::vector<std::string>&>;
    const ByReference table{ByReference::On<Square, &Painter::PaintSquare>()};
    Painter painter;
    std::vector<std::string> log;
    EXPECT_TRUE(table(painter, Square{}, log));
    EXPECT_FALSE(table(painter, Tile{}, log));  // derived from Square, without an entry of its own
    EXPECT_FALSE(table(painter, Circle{}, log));
    EXPECT_EQ(log, (std::vector<std::string>{"square 2"}));
}

TEST(TypeDispatchTest, SharedObjectsReachTheirHandlerSharedAndOneHandlerServesSeveralClasses) {
    using ByPointer = TypeDispatch<Painter, const std::shared_ptr<Shape>&, std::vector<std::string>&>;
    // Tile needs its own entry although it derives from Square, since a lookup does not climb to
    // the base class; both entries may name one handler.
    const ByPointer table{ByPointer::On<Circle, &Painter::PaintCircle>(),
                          ByPointer::On<Tile, &Painter::PaintAnySquare>(),
                          ByPointer::On<Square, &Painter::PaintAnySquare>()};
    Painter painter;
    std::vector<std::string> log;
    auto tile = std::make_shared<Tile>();
    tile->side = 5;
    EXPECT_TRUE(table(painter, std::make_shared<Circle>(), log));
    EXPECT_TRUE(table(painter, tile, log));
    EXPECT_TRUE(table(painter, std::make_shared<Square>(), log));
    // An empty pointer has no class to look up: the call returns false and adds nothing to the
    // log.
    EXPECT_FALSE(table(painter, std::shared_ptr<Shape>(), log));
    EXPECT_EQ(log, (std::vector<std::string>{"shared circle", "any square 5", "any square 2"}));
}

TEST(TypeDispatchTest, AClassWithTwoEntriesIsRefused) {
    using ByReference = TypeDispatch<Painter, const Shape&, std::vector<std::string>&>;
    EXPECT_THROW(ByReference({ByReference::On<Square, &Painter::PaintSquare>(),
                              ByReference::On<Square, &Painter::PaintSquare>()}),
                 std::logic_error);
}

// A class only the table below takes.
struct Unbuilt final : Square {};

bool PaintUnbuilt(Painter& painter, const Shape& shape, std::vector<std::string>& log) {
    using Table = TypeDispatch<Painter, const Shape&, std::vector<std::string>&>;
    // Built on the first call, which lets the test below read the listing while this table does
    // not exist yet.
    static const Table kTable{Table::On<Unbuilt, &Painter::PaintSquare>()};
    return kTable(painter, shape, log);
}

TEST(TypeDispatchTest, EveryEntryOfATableIsListedFromTheStartBeforeTheTableIsBuilt) {
    const auto listed = [] {
        std::size_t found = 0;
        for (const DispatchListing& entry : DispatchListings()) {
            if (entry.type == typeid(Unbuilt)) {
                EXPECT_EQ(entry.owner, typeid(Painter));
                EXPECT_EQ(entry.object, typeid(Shape));
                EXPECT_EQ(entry.firstArgument, typeid(std::vector<std::string>));
                ++found;
            }
        }
        return found;
    };
    EXPECT_EQ(listed(), 1u);  // the table above is built below, for the first time
    Painter painter;
    std::vector<std::string> log;
    EXPECT_TRUE(PaintUnbuilt(painter, Unbuilt{}, log));
    // Still 1: building the table does not list its entry a second time.
    EXPECT_EQ(listed(), 1u);
}

}  // namespace
}  // namespace Taleweave::Platform

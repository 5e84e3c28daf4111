/*
 * Gives each test record a runtime description under its "Demo." name and then registers the
 * records. Each Describe overload is picked by the builder's type and lists member names beside
 * member pointers, so a member missing from its chain is absent from the description.
 * RegisterSerializerTestTypes passes the class records to Register in one call.
 */
#include "common/testing/serializer_test_records.h"

namespace Taleweave::Common::SerializerTest {

void Describe(ClassBuilder<Point>& b) { b.Name("Demo.Point").Field("x", &Point::x).Field("label", &Point::label); }
void Describe(ClassBuilder<PointOnlyX>& b) { b.Name("Demo.PointOnlyX").Field("x", &PointOnlyX::x); }
// Shares "x" and "label" with Point by name and adds "extra", whose 77 differs from zero, so a
// default left in place can be told from a zeroed member.
void Describe(ClassBuilder<PointExtra>& b) {
    b.Name("Demo.PointExtra")
        .Field("x", &PointExtra::x)
        .Field("label", &PointExtra::label)
        .Field("extra", &PointExtra::extra);
}
void Describe(ClassBuilder<Empty>& b) { b.Name("Demo.Empty"); }
void Describe(EnumBuilder<Orientation>& b) {
    b.Name("Demo.Orientation").Value("Portrait", Orientation::Portrait).Value("Landscape", Orientation::Landscape);
}
void Describe(ClassBuilder<Command>& b) {
    b.Name("Demo.Commands.Command").Field("id", &Command::id).Field("startTime", &Command::startTime);
}
void Describe(ClassBuilder<Say>& b) {
    // Only Say's own members are listed. The inherited id and startTime are described once, in
    // Command's overload, which Base ties in.
    b.Name("Demo.Commands.Say").Base<Command>().Field("text", &Say::text).Field("speaker", &Say::speaker);
}
void Describe(ClassBuilder<Wait>& b) { b.Name("Demo.Commands.Wait").Base<Command>().Field("seconds", &Wait::seconds); }
void Describe(ClassBuilder<Jump>& b) {
    b.Name("Demo.Commands.Jump").Base<Command>().Field("target", &Jump::target).Field("keepState", &Jump::keepState);
}
// The private title_ cannot be named by a member pointer here, so "Title" goes through its getter
// and setter.
void Describe(ClassBuilder<Everything>& b) {
    b.Name("Demo.Everything")
        .Field("flag", &Everything::flag)
        .Field("i8", &Everything::i8)
        .Field("u8", &Everything::u8)
        .Field("i16", &Everything::i16)
        .Field("u16", &Everything::u16)
        .Field("ch", &Everything::ch)
        .Field("i32", &Everything::i32)
        .Field("f", &Everything::f)
        .Field("text", &Everything::text)
        .Field("orientation", &Everything::orientation)
        .Field("numbers", &Everything::numbers)
        .Field("words", &Everything::words)
        .Field("table", &Everything::table)
        .Field("weights", &Everything::weights)
        .Field("point", &Everything::point)
        .Field("command", &Everything::command)
        .Field("commands", &Everything::commands)
        .Field("maybe", &Everything::maybe)
        .Field("grid", &Everything::grid)
        .Property("Title", &Everything::Title, &Everything::SetTitle);
}
void Describe(ClassBuilder<Wide>& b) { b.Name("Demo.Wide").Field("big", &Wide::big); }

// Orientation has a Describe but is not in this list, which holds class types only.
void RegisterSerializerTestTypes() {
    Register<Point, PointOnlyX, PointExtra, Empty, Command, Say, Wait, Jump, Everything, Wide>();
}

}  // namespace Taleweave::Common::SerializerTest

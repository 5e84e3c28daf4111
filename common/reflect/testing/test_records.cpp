#include "common/reflect/testing/test_records.h"

namespace Taleweave::Common::Samples {

int Sealed::made = 0;

void Describe(EnumBuilder<Orientation>& b) {
    b.Name("Sample.Story.Orientation")
        .Value("Portrait", Orientation::Portrait)
        .Value("Landscape", Orientation::Landscape);
}

void Describe(EnumBuilder<Tint>& b) {
    b.Name("Sample.Scene.Layer+Tint").Value("None", Tint::None).Value("Warm", Tint::Warm).Value("Cold", Tint::Cold);
}

void Describe(ClassBuilder<Command>& b) {
    b.Name("Sample.Story.Command").Field("id", &Command::id).Field("startTime", &Command::startTime);
}

void Describe(ClassBuilder<Jump>& b) {
    b.Name("Sample.Story.Commands.Jump").Base<Command>().Field("nextID", &Jump::nextID);
}

void Describe(ClassBuilder<Choice>& b) {
    b.Name("Sample.Story.Commands.UI.Choice")
        .Base<Command>()
        .Field("nextID", &Choice::nextID)
        .Property("text", &Choice::Text, &Choice::SetText);
}

void Describe(ClassBuilder<PremiumChoice>& b) { b.Name("Sample.Story.Commands.UI.PremiumChoice").Base<Choice>(); }

void Describe(ClassBuilder<MoveObject>& b) {
    b.Name("Sample.Story.Commands.Scene2D.MoveObject")
        .Base<Command>()
        .Field("objectID", &MoveObject::objectID)
        .Field("time", &MoveObject::time);
}

void Describe(ClassBuilder<MoveObjectXY>& b) {
    b.Name("Sample.Story.Commands.Scene2D.MoveObjectXY")
        .Base<MoveObject>()
        .Field("x", &MoveObjectXY::x)
        .Field("y", &MoveObjectXY::y)
        .Field("scale", &MoveObjectXY::scale);
}

void Describe(ClassBuilder<OffsetCommand>& b) {
    b.Name("Sample.Story.Commands.OffsetCommand").Base<Command>().Field("count", &OffsetCommand::count);
}

void Describe(ClassBuilder<StrayCommand>& b) { b.Name("Sample.Story.Commands.Stray").Base<Command>(); }

void Describe(ClassBuilder<Chapter>& b) {
    b.Name("Sample.Story.Chapter").Field("id", &Chapter::id).Field("states", &Chapter::states);
}

void Describe(ClassBuilder<Chapter::CommandState>& b) {
    b.Name("Sample.Story.Chapter+CommandState")
        .Alias("Sample.Story.CommandState")
        .Field("id", &Chapter::CommandState::id)
        .Field("commands", &Chapter::CommandState::commands);
}

void Describe(ClassBuilder<Layer>& b) {
    b.Name("Sample.Scene.Layer").Field("name", &Layer::name).Field("order", &Layer::order).Field("tint", &Layer::tint);
}

void Describe(ClassBuilder<SceneBase>& b) {
    b.Name("Sample.Scene.SceneBase")
        .Field("width", &SceneBase::width)
        .Field("height", &SceneBase::height)
        .Property("label", &SceneBase::Label, &SceneBase::SetLabel);
}

void Describe(ClassBuilder<Scene>& b) {
    b.Name("Sample.Scene.Scene")
        .Base<SceneBase>()
        .Field("label", &Scene::label)
        .Key("scene_label")
        .Field("orientation", &Scene::orientation)
        .Field("layers", &Scene::layers)
        .Field("frames", &Scene::frames)
        .Field("variables", &Scene::variables)
        .Field("curves", &Scene::curves)
        .Field("byTint", &Scene::byTint)
        .Field("limit", &Scene::limit)
        .Field("caption", &Scene::caption)
        .Field("chapter", &Scene::chapter)
        .Field("big", &Scene::big)
        .Field("huge", &Scene::huge)
        .Field("tiny", &Scene::tiny)
        .Field("word", &Scene::word)
        .Field("letter", &Scene::letter)
        .Field("flag", &Scene::flag)
        .Field("precise", &Scene::precise);
}

void Describe(ClassBuilder<ProgressParams>& b) {
    b.Name("Sample.Records.ProgressParams")
        .Field("id", &ProgressParams::id)
        .ReadOnly()
        .Index(2)
        .Field("dramaId", &ProgressParams::dramaId)
        .Key("drama_id")
        .Index(0)
        .Field("slot", &ProgressParams::slot)
        .Index(1);
}

void Describe(ClassBuilder<Sealed>& b) {
    b.Name("Sample.Records.Sealed")
        .Factory([] { return std::shared_ptr<Sealed>(new Sealed()); })
        .Field("value", &Sealed::value);
}

void Describe(ClassBuilder<Node>& b) {
    b.Name("Sample.Graph.Node").Field("children", &Node::children).Field("next", &Node::next);
}

void RegisterSampleTypes() {
    Register<Jump, Choice, PremiumChoice, MoveObjectXY, OffsetCommand, Chapter, Chapter::CommandState, Layer, Scene,
             ProgressParams, Sealed, Node>();
}

}  // namespace Taleweave::Common::Samples

#pragma once
// Reading skeleton JSON documents of the 3.x and 4.x export lines into SkeletonData.
//   version      "skeleton" -> "spine" must name major version 3 or 4
//   bones        inherit mode from "transform" (or "inherit", or the flags "inheritRotation"
//                and "inheritScale")
//   slots        colour, dark colour ("dark", two-colour tint), attachment, blend
//   skins        the array form ({"name", "attachments"}) and the older object form
//   attachments  region, mesh (weighted or not), linked mesh, clipping (with its end slot),
//                path, bounding box; point attachments are kept but draw nothing
//   constraints  IK (one and two bones), transform (world or local, absolute or relative,
//                mixes of either line's names) and path (position, spacing and rotate modes)
//   animations   bone rotate / translate / scale / shear (also split per axis), slot
//                attachment and colour ("color"; "rgba", "rgb", "alpha"; two-colour
//                "twoColor", "rgba2", "rgb2"), deform of any vertex attachment (under
//                "deform" or "attachments"), draw order, and the values of every constraint
//                kind; curves linear, "stepped" or bezier (normalised control points in 3.x,
//                absolute ones in 4.x)
// Events are not read. What else the document holds that this runtime neither plays nor
// draws (physics constraints, sequences, timeline kinds it does not know, skin-bound bones
// and constraints) is named in SkeletonData::unsupported.

#include <memory>
#include <string_view>

#include "common/result.h"
#include "player/skeletal/spine/atlas.h"
#include "player/skeletal/spine/skeleton_data.h"

namespace Taleweave::Player::Spine {

class SkeletonJson {
public:
    // Fails with the reason for text that is no skeleton document, an unsupported version, a
    // reference to a missing bone, slot, skin or parent mesh, or an attachment whose region
    // the atlas lacks. Without an atlas, attachments keep texture coordinates of 0..1 over
    // their own rectangle. `scale` multiplies every length.
    static Common::Result<std::shared_ptr<SkeletonData>> Read(std::string_view json, std::shared_ptr<const Atlas> atlas,
                                                              float scale = 1.0f);
};

}  // namespace Taleweave::Player::Spine

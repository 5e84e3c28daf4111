# Layer ranks of the tree's folders, shared by the build (the link check) and by build-time
# scripts (the shader include check): a folder may only use folders of the same or a lower rank.
#
# A rank "L.S" ranks a sub-folder S within layer L; the prefixes are tried in order, so a
# sub-folder stands before its layer. The build's checks see layer L (the sub-folders of one
# layer share its targets); the include check (tools/check_layers.py) also holds the ranked
# sub-folders of a layer to their order, so that they cannot include each other in a circle.
# A rank may go one level further ("5.3.1": one module among the story engine's modules, "5.3"),
# the parts compared as far as both ranks go.
#
# Where the table ranks folders within a folder (records/, player/scene/, app/, ...), every
# folder in it has a rank of its own: one left out would take the rank of the folder above and
# so stand beside all of its ranked folders at once, both ways, and an include circle through
# it would pass. Such a folder is refused, named, here (for the folders the build configures)
# and by the include check (for every folder with sources). Test support (`testing/`) and
# shader sources (`shaders/`) belong to the folder they are in; a folder under a layer that
# the table ranks nothing of (a new `player/other/`) is refused too. Folders outside every
# layer (cmake/, scripts/) have rank -1.

# Rank of a folder given by its path from the project root; -1 outside the layers. A folder
# without a rank of its own where the table ranks its neighbours stops the configuration.
function(tw_layer_rank_of_path rel out)
  set(pairs
      "platform/=0" "common/=1" "records/msgpack/=2.1" "records/formatting/=2.2" "records/apis/=2.3"
      "records/fuzz/=2.4" "records/wire/=2.4" "records/=2" "assets/=3" "player/skeletal/=4"
      "player/particles/=4" "player/engine/commands/=5.1" "player/engine/modules/richtext/=5.3.1"
      "player/engine/modules/extra/=5.3.2" "player/engine/modules/audio/=5.3.3" "player/engine/modules/content/=5.3.4"
      "player/engine/modules/backlog/=5.3.5" "player/engine/modules/minigames/=5.3.6"
      "player/engine/modules/experimental/=5.3.7" "player/engine/modules/transitions/=5.3.8"
      "player/engine/modules/=5.3" "player/engine/=5.2"
      "player/scene/nodes/legacy/=6.3" "player/scene/nodes/=6.2" "player/scene/video/=6.4"
      "player/scene/particles/=6.5" "player/scene/dragonbones/=6.6" "player/scene/spine/=6.7"
      "player/scene/kinds/=6.8" "player/scene/=6.1"
      "player/ui/modals/=7.2" "player/ui/ingame/=7.3" "player/ui/menus/=7.4" "player/ui/=7.1"
      "app/flow/server/=8.1" "app/flow/minigames/=8.2" "app/flow/commerce/=8.3" "app/flow/play/=8.4"
      "app/flow/=8.5" "app/ui/=8.6" "app/=8" "apps/=9" "tools/=9" "bench/=10")
  set(rank -1)
  set(layer "")
  foreach(pair IN LISTS pairs)
    string(REPLACE "=" ";" kv "${pair}")
    list(GET kv 0 prefix)
    list(GET kv 1 value)
    string(FIND "${rel}/" "${prefix}" at)
    if(at EQUAL 0)
      string(REGEX REPLACE "\\..*$" "" rank "${value}")
      set(layer "${prefix}")
      break()
    endif()
  endforeach()
  # The folder that is judged: test support and shaders are their folder's.
  string(REGEX REPLACE "(^|/)((testing|shaders)/)+$" "\\1" folder "${rel}/")
  if(rel STREQUAL "" OR folder STREQUAL layer)
    set(${out} ${rank} PARENT_SCOPE)
    return()
  endif()
  # Another entry within the matched one (or, outside every entry, within the folder's layer)
  # ranks the folders beside this one.
  set(within "${layer}")
  if(NOT layer)
    string(REGEX REPLACE "/.*$" "/" within "${folder}")
  endif()
  foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "=.*$" "" prefix "${pair}")
    string(FIND "${prefix}" "${within}" at)
    if(at EQUAL 0 AND NOT prefix STREQUAL layer)
      string(REGEX REPLACE "/$" "" named "${folder}")
      message(FATAL_ERROR "${named} has no layer rank of its own, and ${within} ranks the folders beside it: "
                          "give it one in the table of cmake/layers.cmake")
    endif()
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

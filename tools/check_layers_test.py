#!/usr/bin/env python3
"""Tests of tools/check_layers.py on small trees that carry the project's own rank table."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCRIPT = os.path.join(HERE, "check_layers.py")


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tw-layers-")
        os.makedirs(os.path.join(self.root, "cmake"))
        shutil.copy(os.path.join(ROOT, "cmake", "layers.cmake"), os.path.join(self.root, "cmake"))

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text=""):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)

    def run_check(self):
        done = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True, text=True, check=False)
        return done.returncode, done.stdout.splitlines()

    def test_includes_of_the_same_or_a_lower_layer_pass(self):
        for path in ("platform/core/log.h", "player/skeletal/spine/skeleton.h", "player/particles/emitter.h",
                     "player/scene/scene_node.h"):
            self.write(path)
        self.write("player/scene/video/video_node.cpp",
                   '#include "player/scene/scene_node.h"\n'
                   '#include "player/skeletal/spine/skeleton.h"\n'
                   '#include "player/particles/emitter.h"\n'
                   '#include "platform/core/log.h"\n'
                   '#include "local_header.h"\n'
                   '#include <vector>\n')
        self.assertEqual(self.run_check(), (0, []))

    def test_an_upward_include_names_the_file_the_line_and_both_layers(self):
        cases = [
            # (including file, its text, the line reported)
            ("platform/video/video_player.h", '#pragma once\n#include "player/scene/scene_node.h"\n',
             'platform/video/video_player.h:2: platform (layer 0) includes "player/scene/scene_node.h" '
             "of player/scene (layer 6.1)"),
            ("player/skeletal/spine/spine_test.cpp", '#include "player/engine/engine.h"\n',
             'player/skeletal/spine/spine_test.cpp:1: player/skeletal (layer 4) includes '
             '"player/engine/engine.h" of player/engine (layer 5.2)'),
            ("app/flow/testing/fixture.h", '  #  include <apps/taleweave/options.h>\n',
             'app/flow/testing/fixture.h:1: app/flow (layer 8.5) includes "apps/taleweave/options.h" of apps '
             '(layer 9)'),
            # Named from the root, a header of a higher layer counts even before it exists
            # (one the build writes).
            ("common/json.cpp", '#include "records/generated.h"\n',
             'common/json.cpp:1: common (layer 1) includes "records/generated.h" of records (layer 2)'),
        ]
        self.write("player/scene/scene_node.h")
        self.write("player/engine/engine.h")
        self.write("apps/taleweave/options.h")
        for path, text, _ in cases:
            self.write(path, text)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted(expected for _, _, expected in cases))

    def test_the_ranked_sub_folders_of_a_layer_keep_their_order(self):
        for path in ("records/msgpack/msgpack_reader.h", "records/formatting/record_forms.h",
                     "records/apis/login_api.h", "common/json.h"):
            self.write(path)
        # Downward between ranked sub-folders, and across layers whatever the sub-rank.
        self.write("records/apis/login_api.cpp",
                   '#include "records/formatting/record_forms.h"\n#include "records/msgpack/msgpack_reader.h"\n'
                   '#include "common/json.h"\n')
        self.write("records/wire/login_records_test.cpp", '#include "records/apis/login_api.h"\n')
        self.write("app/flow/server/request_sender.h", '#include "records/apis/login_api.h"\n')
        # The app flow stands over its sub-folders, and the app's UI sees the flow's layer only.
        for path in ("app/flow/flow_ui.h", "app/flow/play/play_services.h", "app/flow/commerce/purchase_flow.h",
                     "app/flow/minigames/jackpot.h"):
            self.write(path)
        self.write("app/flow/play_controller.h",
                   '#include "app/flow/flow_ui.h"\n#include "app/flow/play/play_services.h"\n')
        self.write("app/flow/commerce/purchase_flow.cpp", '#include "app/flow/minigames/jackpot.h"\n')
        self.write("app/ui/flow_adapters.h", '#include "app/flow/flow_ui.h"\n')
        self.assertEqual(self.run_check(), (0, []))

        cases = [
            ("records/msgpack/msgpack_json.cpp", '#include "records/formatting/record_forms.h"\n',
             'records/msgpack/msgpack_json.cpp:1: records/msgpack (layer 2.1) includes '
             '"records/formatting/record_forms.h" of records/formatting (layer 2.2)'),
            # Tests are held to their folder's sub-rank as well.
            ("records/formatting/record_forms_test.cpp", '#include <vector>\n#include "records/apis/login_api.h"\n',
             'records/formatting/record_forms_test.cpp:2: records/formatting (layer 2.2) includes '
             '"records/apis/login_api.h" of records/apis (layer 2.3)'),
            ("common/json.cpp", '#include "records/msgpack/msgpack_reader.h"\n',
             'common/json.cpp:1: common (layer 1) includes "records/msgpack/msgpack_reader.h" of '
             'records/msgpack (layer 2.1)'),
            # The play below the flow that runs it, the purchases above the mini-games.
            ("app/flow/play/local_save_store.h", '#include "app/flow/flow_ui.h"\n',
             'app/flow/play/local_save_store.h:1: app/flow/play (layer 8.4) includes "app/flow/flow_ui.h" of '
             'app/flow (layer 8.5)'),
            ("app/flow/minigames/jackpot.cpp", '#include "app/flow/commerce/purchase_flow.h"\n',
             'app/flow/minigames/jackpot.cpp:1: app/flow/minigames (layer 8.2) includes '
             '"app/flow/commerce/purchase_flow.h" of app/flow/commerce (layer 8.3)'),
            # The flow below the app's screens.
            ("app/flow/flow_ui.cpp", '#include "app/ui/flow_adapters.h"\n',
             'app/flow/flow_ui.cpp:1: app/flow (layer 8.5) includes "app/ui/flow_adapters.h" of app/ui (layer 8.6)'),
        ]
        for path, text, _ in cases:
            self.write(path, text)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted(expected for _, _, expected in cases))

    def test_the_scene_core_stands_below_its_node_folders(self):
        for path in ("player/scene/scene2d.h", "player/scene/nodes/image_node.h",
                     "player/scene/nodes/legacy/breath_node.h", "player/scene/video/video_node.h",
                     "player/scene/spine/spine_node.h", "player/scene/kinds/scene_node_kinds.h"):
            self.write(path)
        # Each node folder builds on the core and the drawing nodes; the list of kinds on all.
        self.write("player/scene/nodes/legacy/breath_node.cpp",
                   '#include "player/scene/nodes/image_node.h"\n#include "player/scene/scene2d.h"\n')
        self.write("player/scene/spine/spine_node.cpp",
                   '#include "player/scene/nodes/image_node.h"\n#include "player/scene/scene2d.h"\n')
        self.write("player/scene/kinds/scene_node_kinds.cpp",
                   '#include "player/scene/spine/spine_node.h"\n#include "player/scene/video/video_node.h"\n'
                   '#include "player/scene/nodes/legacy/breath_node.h"\n')
        self.write("player/ui/stage_view.h", '#include "player/scene/kinds/scene_node_kinds.h"\n')
        self.assertEqual(self.run_check(), (0, []))

        cases = [
            ("player/scene/scene_services.h", '#include "player/scene/video/video_node.h"\n',
             'player/scene/scene_services.h:1: player/scene (layer 6.1) includes '
             '"player/scene/video/video_node.h" of player/scene/video (layer 6.4)'),
            ("player/scene/nodes/scene_nodes.cpp", '#include "player/scene/nodes/legacy/breath_node.h"\n',
             'player/scene/nodes/scene_nodes.cpp:1: player/scene/nodes (layer 6.2) includes '
             '"player/scene/nodes/legacy/breath_node.h" of player/scene/nodes/legacy (layer 6.3)'),
            ("player/scene/video/video_player_test.cpp", '#include "player/scene/spine/spine_node.h"\n',
             'player/scene/video/video_player_test.cpp:1: player/scene/video (layer 6.4) includes '
             '"player/scene/spine/spine_node.h" of player/scene/spine (layer 6.7)'),
            ("player/scene/spine/testing/spine_fixture.h", '#include "player/scene/kinds/scene_node_kinds.h"\n',
             'player/scene/spine/testing/spine_fixture.h:1: player/scene/spine (layer 6.7) includes '
             '"player/scene/kinds/scene_node_kinds.h" of player/scene/kinds (layer 6.8)'),
        ]
        for path, text, _ in cases:
            self.write(path, text)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted(expected for _, _, expected in cases))

    def test_the_interface_record_stands_under_the_screens_folders(self):
        for path in ("player/ui/interface_services.h", "player/ui/i18n_string.h", "player/ui/modals/modal_ui.h",
                     "player/ui/ingame/game_ui_view.h", "player/ui/menus/menu_ui.h", "player/scene/scene_services.h"):
            self.write(path)
        self.write("player/ui/i18n_string.cpp",
                   '#include "player/ui/interface_services.h"\n#include "player/scene/scene_services.h"\n')
        for folder in ("modals", "ingame", "menus"):
            self.write(f"player/ui/{folder}/{folder}_test.cpp",
                       '#include "player/ui/interface_services.h"\n#include "player/ui/i18n_string.h"\n')
        # The menus over the in-game screen over the modals.
        self.write("player/ui/menus/menu_ui.cpp",
                   '#include "player/ui/ingame/game_ui_view.h"\n#include "player/ui/modals/modal_ui.h"\n')
        self.write("player/ui/ingame/game_ui_view.cpp", '#include "player/ui/modals/modal_ui.h"\n')
        self.write("app/ui/app_ui.cpp", '#include "player/ui/menus/menu_ui.h"\n')
        self.assertEqual(self.run_check(), (0, []))

        cases = [
            ("player/ui/interface_services.cpp", '#include "player/ui/menus/menu_ui.h"\n',
             'player/ui/interface_services.cpp:1: player/ui (layer 7.1) includes "player/ui/menus/menu_ui.h" of '
             'player/ui/menus (layer 7.4)'),
            ("player/ui/modals/modal_ui.cpp", '#include "player/ui/ingame/game_ui_view.h"\n',
             'player/ui/modals/modal_ui.cpp:1: player/ui/modals (layer 7.2) includes '
             '"player/ui/ingame/game_ui_view.h" of player/ui/ingame (layer 7.3)'),
            ("player/ui/ingame/game_text_ui.cpp", '#include "player/ui/menus/menu_ui.h"\n',
             'player/ui/ingame/game_text_ui.cpp:1: player/ui/ingame (layer 7.3) includes '
             '"player/ui/menus/menu_ui.h" of player/ui/menus (layer 7.4)'),
        ]
        for path, text, _ in cases:
            self.write(path, text)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted(expected for _, _, expected in cases))


    def test_the_story_engine_stands_over_its_records_and_under_its_modules(self):
        for path in ("player/engine/commands/command.h", "player/engine/commands/ui.h", "player/engine/engine.h",
                     "player/engine/content_view.h", "player/engine/modules/richtext/rich_text.h",
                     "player/engine/modules/content/content.h", "player/engine/modules/audio/audio.h",
                     "player/engine/modules/testing/story_world.h"):
            self.write(path)
        self.write("player/engine/story_context.h",
                   '#include "player/engine/engine.h"\n#include "player/engine/content_view.h"\n')
        self.write("player/engine/engine.cpp", '#include "player/engine/commands/ui.h"\n')
        self.write("player/engine/modules/content/content.cpp",
                   '#include "player/engine/engine.h"\n#include "player/engine/modules/richtext/rich_text.h"\n')
        # The modules' shared test support sees every module, and every module's tests see it.
        self.write("player/engine/modules/testing/story_e2e_test.cpp",
                   '#include "player/engine/modules/content/content.h"\n'
                   '#include "player/engine/modules/audio/audio.h"\n')
        self.write("player/engine/modules/audio/audio_test.cpp",
                   '#include "player/engine/modules/testing/story_world.h"\n')
        self.assertEqual(self.run_check(), (0, []))

        cases = [
            ("player/engine/commands/ui.cpp", '#include "player/engine/engine.h"\n',
             'player/engine/commands/ui.cpp:1: player/engine/commands (layer 5.1) includes '
             '"player/engine/engine.h" of player/engine (layer 5.2)'),
            ("player/engine/story_context.cpp", '#include "player/engine/modules/content/content.h"\n',
             'player/engine/story_context.cpp:1: player/engine (layer 5.2) includes '
             '"player/engine/modules/content/content.h" of player/engine/modules/content (layer 5.3.4)'),
            ("player/engine/modules/richtext/rich_text.cpp", '#include "player/engine/modules/content/content.h"\n',
             'player/engine/modules/richtext/rich_text.cpp:1: player/engine/modules/richtext (layer 5.3.1) '
             'includes "player/engine/modules/content/content.h" of player/engine/modules/content (layer 5.3.4)'),
        ]
        for path, text, _ in cases:
            self.write(path, text)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(sorted(lines), sorted(expected for _, _, expected in cases))

    def test_the_player_layers_include_only_standard_and_test_framework_headers(self):
        allowed = ("#include <vector>\n#include <cstdint>\n#include <stdio.h>\n#include <gtest/gtest.h>\n"
                   "#include <gmock/gmock.h>\n#include <player/engine/engine.h>\n")
        self.write("player/engine/engine.h")
        self.write("player/ui/modals/backlog_ui.cpp", allowed)
        # Below the player layers (and above them) other libraries are included directly.
        self.write("platform/text/unicode.cpp", "#include <unicode/uchar.h>\n")
        self.write("app/flow/server/manifest.cpp", "#include <libxml/tree.h>\n")
        self.assertEqual(self.run_check(), (0, []))

        cases = [
            ("player/engine/xpath_number.cpp", "#include <vector>\n#include <libxml/xpath.h>\n",
             "player/engine/xpath_number.cpp:2: player/engine includes <libxml/xpath.h>"),
            # Tests and test support are held to it too, and so is a header behind a condition.
            ("player/skeletal/spine/testing/fixture.h", "#if defined(__APPLE__)\n#  include <TargetConditionals.h>\n",
             "player/skeletal/spine/testing/fixture.h:2: player/skeletal includes <TargetConditionals.h>"),
            ("player/engine/modules/backlog/backlog_test.cpp", "#include <gtest/gtest.h>\n#include <unistd.h>\n",
             "player/engine/modules/backlog/backlog_test.cpp:2: player/engine/modules/backlog includes <unistd.h>"),
            # A name that only looks like a standard one is not.
            ("player/particles/emitter.cpp", "#include <unicode/uchar.h>\n",
             "player/particles/emitter.cpp:1: player/particles includes <unicode/uchar.h>"),
        ]
        for path, text, _ in cases:
            self.write(path, text)
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), len(cases))
        for line, (_, _, start) in zip(sorted(lines), sorted(cases, key=lambda case: case[2])):
            self.assertTrue(line.startswith(start + ","), line)

    def test_a_folder_without_a_rank_of_its_own_beside_ranked_ones_is_named(self):
        # Test support and shaders are their folder's; a layer that ranks none of its folders
        # gives them its rank.
        for path in ("records/apis/login_api.h", "records/msgpack/msgpack_reader.h", "records/apis/testing/fake.h",
                     "player/engine/modules/testing/story_world.h", "platform/core/log.h", "platform/newpart/x.h",
                     "player/scene/video/fuzz/fuzz_video.cpp", "tools/testing/child.h", "cmake/probe.cpp"):
            self.write(path)
        self.assertEqual(self.run_check(), (0, []))

        # A new folder beside ranked ones would stand beside all of them both ways: the circle
        # through it (apis -> other -> msgpack -> other) is refused by naming the folder; so is
        # a folder under a layer that no entry ranks, and test support does not hide one.
        self.write("records/other/helper.h", '#include "records/apis/login_api.h"\n')
        self.write("records/msgpack/msgpack_writer.cpp", '#include "records/other/helper.h"\n')
        self.write("player/engine/modules/newmodule/new_module.cpp")
        self.write("player/other/testing/fixture.h")
        self.write("app/screens/screen.cpp")
        code, lines = self.run_check()
        self.assertEqual(code, 1)
        unranked = "{}: a folder with sources and no layer rank of its own, where {} ranks the folders beside it " \
                   "(give it one in cmake/layers.cmake)"
        self.assertEqual(sorted(lines), sorted([
            unranked.format("records/other", "records/"),
            unranked.format("player/engine/modules/newmodule", "player/engine/modules/"),
            unranked.format("player/other", "player/"),
            unranked.format("app/screens", "app/"),
        ]))

    def test_the_configuration_refuses_a_folder_without_a_rank_of_its_own(self):
        # The function the build's targets are ranked with (cmake/Taleweave.cmake), in script mode.
        self.write("cmake/rank.cmake", 'include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")\n'
                                       'tw_layer_rank_of_path("${FOLDER}" rank)\nmessage("rank ${rank}")\n')
        cmake = os.environ.get("CMAKE_COMMAND") or shutil.which("cmake")
        self.assertTrue(cmake, "no cmake to run")

        def rank(folder):
            done = subprocess.run([cmake, f"-DFOLDER={folder}", "-P", os.path.join(self.root, "cmake", "rank.cmake")],
                                  capture_output=True, text=True, check=False)
            return done.returncode, " ".join(done.stderr.split())

        for folder, expected in (("records/apis", "rank 2"), ("platform/core", "rank 0"), ("app/ui", "rank 8"),
                                 ("player/scene/shaders", "rank 6"), ("player/engine/testing", "rank 5"),
                                 ("cmake", "rank -1")):
            self.assertEqual(rank(folder), (0, expected), folder)
        for folder, within in (("records/other", "records/"), ("player/scene/newkind/testing", "player/scene/"),
                               ("player/other", "player/")):
            code, text = rank(folder)
            self.assertNotEqual(code, 0, folder)
            self.assertIn(f"{folder.removesuffix('/testing')} has no layer rank of its own, and {within} ranks the "
                          f"folders beside it: give it one in the table of cmake/layers.cmake", text)

    def test_build_folders_and_files_outside_the_layers_are_not_read(self):
        self.write("app/flow/app_flow.h")
        for path in ("build/dev/platform/core/generated.cpp", "cmake/probe.cpp", "platform/core/.hidden/x.cpp"):
            self.write(path, '#include "app/flow/app_flow.h"\n')
        self.assertEqual(self.run_check(), (0, []))

    def test_a_tree_without_the_rank_table_is_an_error(self):
        self.write("cmake/layers.cmake", "function(tw_compile_options target)\nendfunction()\n")
        code, _ = self.run_check()
        self.assertEqual(code, 2)


if __name__ == "__main__":
    unittest.main()

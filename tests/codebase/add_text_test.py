#!/usr/bin/env python3
# scripts/add-text.py on a small tree of its own: tables of two indentations, a table holding the
# key already, and the refusals that must leave every file as it was.
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "add-text.py")

TABLES = {
    "en": '{\n  "一": "One",\n  "二": "Two"\n}\n',
    "de": '{\n    "一": "Eins",\n    "二": "Zwei"\n}\n',
    "ja": "{\n}\n",
}


class AddText(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.root.name, "src", "unit", "i18n")
        os.makedirs(self.folder)
        for language, text in TABLES.items():
            self.write(language, text)

    def tearDown(self):
        self.root.cleanup()

    def write(self, language, text):
        with open(os.path.join(self.folder, language + ".json"), "w", encoding="utf-8") as table:
            table.write(text)

    def read(self, language):
        with open(os.path.join(self.folder, language + ".json"), encoding="utf-8") as table:
            return table.read()

    def run_script(self, *arguments):
        environment = dict(os.environ, VORQUELL_SOURCE_ROOT=self.root.name)
        return subprocess.run([sys.executable, SCRIPT, "unit", *arguments], env=environment,
                              capture_output=True, text=True)

    def test_the_entry_goes_last_in_each_tables_own_format(self):
        done = self.run_script('三 "引号"', 'en=Three "quoted"', "de=Drei", "ja=三")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.read("en"), '{\n  "一": "One",\n  "二": "Two",\n  "三 \\"引号\\"": "Three \\"quoted\\""\n}\n')
        self.assertEqual(self.read("de"), '{\n    "一": "Eins",\n    "二": "Zwei",\n    "三 \\"引号\\"": "Drei"\n}\n')
        self.assertEqual(json.loads(self.read("ja")), {'三 "引号"': "三"})

    def test_refusals_write_nothing(self):
        self.write("ja", '{\n  "三": "別"\n}\n')
        before = {language: self.read(language) for language in TABLES}
        for arguments in (["三", "en=Three", "de=Drei"],                      # ja missing
                          ["三", "en=Three", "de=Drei", "ja=三", "ko=삼"],    # no ko table
                          ["三", "en=Three", "de=Drei", "ja=三"]):            # ja holds another text
            done = self.run_script(*arguments)
            self.assertNotEqual(done.returncode, 0, arguments)
            self.assertEqual({language: self.read(language) for language in TABLES}, before, arguments)

    def test_a_table_with_the_same_text_is_left_alone(self):
        self.write("ja", '{\n  "三": "三"\n}\n')
        done = self.run_script("三", "en=Three", "de=Drei", "ja=三")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.read("ja"), '{\n  "三": "三"\n}\n')
        self.assertEqual(json.loads(self.read("en"))["三"], "Three")


if __name__ == "__main__":
    unittest.main()

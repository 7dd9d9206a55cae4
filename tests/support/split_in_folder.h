// Tests that split sources written into a folder of their own, as the window runs a split.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "split/file_names.h"
#include "split/split_source.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

class SplitInFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { temp = new_temporary_folder("quillmere-split-"); }
  void TearDown() override { std::filesystem::remove_all(temp); }

  // Splits `content` into the new folder `folder` as the window does, with `choices`; what
  // the split tells of itself is kept in `figures`.
  SplitRecorder split(const std::string& content, const std::string& folder, const split::SplitChoices& choices = {},
                      split::WayAsked way = split::WayAsked::chosen) {
    const std::filesystem::path source = temp / (folder + ".gpx");
    write_file(source, content);
    std::filesystem::create_directories(temp / folder);
    SplitRecorder recorder;
    xml::PrefixRegistry registry;
    figures = split::split_source(source, temp / folder, registry, split::file_stem, recorder, choices, way);
    return recorder;
  }

  std::filesystem::path temp;
  split::SplitFigures figures;
};

// The scene data: what uiassets/scenes.tsv and the scene bundles
// (uiassets/scenes/<scene>.scene) hold, as records, with the one reader and
// the one writer of their lines. The library's loader, discovery, the
// importer, the checker and the preview all go through it; none of them
// reads or writes these lines on its own.
//
//   scene_row.h            a registry row (SceneRecord): read, written
//   bundle_records.h       a record per bundle line kind (N, V, T, S, M, P,
//                          and RawLine for comments, empty lines and kinds
//                          the library does not know), bundleLineKind
//   bundle_line_reader.h   one line into its record; the loader's fast forms
//   bundle_line_writer.h   a record back into its line, or why it cannot be
//   bundle_text_escapes.h  a label's escapes; comments that hold any text
//   scene_data_document.h  whole files: records with line numbers, the
//                          problems found (file:line: severity: message),
//                          and back to text keeping the bytes of each
//                          unchanged line
//
// The reader never rejects a line the library reads: it reads it the
// library's way and reports what is wrong beside it. The writer never writes
// a line that reads back as a different record: it refuses it with a reason.
//
// How to add a line kind (say "X"):
//   1. bundle_records.h: the record (struct XLine with operator==), added to
//      the BundleLine variant, and its letter in BundleLineKind and
//      bundleLineKind.
//   2. bundle_line_reader.cpp: a readXLine and its case in readBundleLine,
//      reporting what it cannot use as problems.
//   3. bundle_line_writer.cpp: a lineOf(const XLine&) that refuses what its
//      fields cannot hold.
//   The round-trip test and the fuzz target then take the kind in through
//   their tables of records.
#pragma once

#include "bundle_line_reader.h"
#include "bundle_line_writer.h"
#include "bundle_records.h"
#include "bundle_text_escapes.h"
#include "data_problem.h"
#include "scene_data_document.h"
#include "scene_row.h"

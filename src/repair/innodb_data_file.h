// innodb_data_file_path set to a data file's real size, when InnoDB
// refuses to start because the file's size differs from the option's.
#pragma once

#include <cstdint>
#include <string_view>

#include "repair/file_edit.h"

// The `innodb_data_file_path = file:size[:autoextend[:max:size]];...` on
// line `line` of a MySQL option file (any spelling of the name, "loose-"
// too) with the size of `dataFile` ("ibdata1"; the value may write it with
// a folder, compared by its last name in any letter case) set to
// `sizeBytes`, its real size; the other files, `autoextend`, `max:` and
// every other byte stay.
//
// InnoDB takes a size as a whole number of megabytes (K, M or G, in either
// letter case; a number without a unit is bytes; each rounded down to
// megabytes) and compares it with the file's size rounded down to
// megabytes: the file of a full disk may end in an incomplete extent. So
// the size written is the real size rounded down to megabytes, with M (in
// the letter case of the unit written before) or, where the value wrote G
// and the size is whole gigabytes, G. The last file with `autoextend` may
// be larger than its size says: then nothing needs to change; when it is
// smaller, its size becomes the file's; its `max:` must not lie below the
// file's size (MaximumBelowSize: raising a limit is the administrator's
// decision). Refused for a file under 1 MB, which InnoDB takes for no size
// (SizeNotWritable), a value InnoDB would not parse or a raw partition
// (ValueNotUnderstood), a file the value does not name or names twice.
FileEdit SetInnoDbDataFileSize(std::string_view content, int line, std::string_view dataFile, uint64_t sizeBytes);

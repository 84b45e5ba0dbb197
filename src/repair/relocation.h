// Relocating a moved bundle: the paths of a server's configuration file
// that still begin with the bundle's old root rewritten to begin with its
// new root.
//
// `oldRoot` and `newRoot` are Windows drive paths as the diagnosis gives
// them ("C:\vemtra_pro", "D:\web dir\vemtra"; '/' or '\', a separator at
// the end or not). A value is rewritten where it holds the old root as a
// whole path: at its start (or after ; | = , ( " ' or a blank, as in a
// list of paths or a piped log's command), its last name followed by a
// separator, the value's end or one of ; | , ) " ' or a blank, so
// C:\vemtra matches C:\vemtra\x but not C:\vemtra_pro. It matches in any
// letter case and with '/', '\' or "\\" between the names; the new root
// takes the letter case it is given and the separators of the value
// ("C:/vemtra_pro/x" becomes "D:/web dir/vemtra/x", "C:\\vemtra_pro\\x"
// becomes "D:\\web dir\\vemtra\\x"); the rest of the value and of the file
// stays byte for byte. Comments are never rewritten.
//
// Each rewritten line is checked as its server reads it (httpd's and
// mysqld's own splitting and escapes, byte by byte) and as the reader of
// src/servers reads it (character by character): both must read the old
// value with the new root in it. Where they would not, the value is quoted
// when that makes them (ChangedLine::quotesAdded), a single backslash is
// doubled where it would make an escape (ChangedLine::backslashesDoubled);
// otherwise the file is left as it is and the transform refuses with the
// lines (LinesNotRewritable): a relocation that leaves some paths behind
// would not bring the server back. Relocating to the same root in another
// letter case rewrites the letter case; a new root inside the old one is
// no problem, but the transform must then not be applied twice.
//
// The texts are in the ANSI code page (GBK): a byte of 0x80 or above
// begins a two-byte character, whose second byte may be 0x5C. Apache on
// Windows takes the paths of its configuration as UTF-8: a caller moving
// Apache to a root with non-ASCII names must weigh that; these functions
// write the new root's bytes as given.
#pragma once

#include <string_view>
#include <vector>

#include "repair/file_edit.h"

// A variable Define'd in an Apache configuration file, its value as the
// reader reads it (quotes removed, variables in it expanded).
struct ApacheVariable {
  Text name;
  Text value;
  friend bool operator==(const ApacheVariable&, const ApacheVariable&) = default;
};

// httpd.conf or a file it includes: the arguments of directives and of
// section tags (`Define SRVROOT "C:/vemtra_pro/..."`, ServerRoot,
// DocumentRoot, <Directory "...">, ErrorLog, CustomLog, LoadModule,
// Include, Alias and ScriptAlias targets, ...), on every line whatever its
// <IfDefine>/<IfModule> conditions. Lines are joined with their
// continuations as the reader joins them. An unquoted argument that would
// hold a blank gets double quotes. A piped log ("|...") whose command
// would get a blank is refused. The stock configuration writes the root
// once, in `Define SRVROOT`, and `${SRVROOT}` elsewhere, always in quotes:
// only the Define's line changes.
//
// httpd puts a variable's value into a line before it splits the line into
// words, so a line is checked with its variables expanded (those Define'd
// earlier in the file, in file order whatever their conditions, and
// `defined`): an unquoted argument using a variable whose value now holds a
// blank (`DocumentRoot ${SRVROOT}/htdocs`) gets quotes too. For a file
// included by httpd.conf, `defined` holds the variables of the files read
// before it: ApacheVariablesAfter of their contents before the relocation.
FileEdit RelocateApacheConfig(std::string_view content, std::string_view oldRoot, std::string_view newRoot,
                              const std::vector<ApacheVariable>& defined = {});

// The variables Define'd after reading `content` (not yet relocated), those
// of `before` included, each once.
std::vector<ApacheVariable> ApacheVariablesAfter(std::string_view content, const std::vector<ApacheVariable>& before = {});

// my.ini or a file it includes: the values of options in every group
// (basedir, datadir, log-error, plugin-dir, tmpdir, innodb_data_home_dir,
// ...) and the paths of !include and !includedir. mysqld takes a value to
// the end of the line, so a blank needs no quotes; a '#' would start a
// comment, so a value that would hold one gets double quotes. With single
// backslashes, a separator before a name that begins with one of mysqld's
// escape letters (n t r b s) is written "\\" ("D:\\tools\vemtra").
FileEdit RelocateMySqlOptions(std::string_view content, std::string_view oldRoot, std::string_view newRoot);

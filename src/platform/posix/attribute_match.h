// What a rename would change of a file beyond its mode, owner and group: its
// extended attributes (an ACL among them) and its inode flags.  A temporary
// file made in a folder may carry more than the file it replaces (the
// folder's default ACL, flags it inherits) and always carries less than a
// file that has attributes or flags of its own.
#pragma once

// Makes the temporary file's extended attributes and inode flags those of
// file, exactly: true when they are now the same; false where they cannot be
// made so (the file has extended attributes of its own, which a rewrite in
// place keeps, or a flag cannot be given), and the file is then rewritten in
// place.
bool MatchAttributes(int file, int temporary);

// The places the plug-in support folder is looked for, for tests that cannot
// write at the root of the file system. Not offered to plug-ins; may change.
#pragma once

// Replaces the location file and the fixed folder (null: the built-in one);
// main thread.
void pluginlib_setplaces(const char *locationfile, const char *fixedfolder);

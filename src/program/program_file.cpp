/*
 * Reads Linux's /proc link to the running executable; failure sets `ec`.
 */
#include "program/program_file.h"

std::filesystem::path ProgramFile(std::error_code& ec) { return std::filesystem::read_symlink("/proc/self/exe", ec); }

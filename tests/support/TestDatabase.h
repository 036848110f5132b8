#pragma once

#include <string>

namespace testsupport {

// Connection string of the private test cluster's maintenance database.
std::string clusterConnInfo();

// A database cloned from the template for one test suite (fixture class):
// created on first use in this ctest run and reused by the suite's other
// cases, which run as separate processes. Cases remove what they wrote or use
// fresh keys.
std::string suiteDatabase(const std::string& suite);

// The template database of this run (a fresh install of hostdb/): clone it
// with CREATE DATABASE ... TEMPLATE; never connect to it, which would make
// every other clone of this run fail.
std::string templateDatabase();

// Connection string of the given database on the test cluster.
std::string connInfoFor(const std::string& dbname);

// The project's source folder (hostdb/, tools/ ...).
std::string sourceDir();

} // namespace testsupport

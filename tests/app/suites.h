/*
 * One entry point per test suite, each taking the command line and returning an int status.
 */
#pragma once

namespace velmaro::test {

int runForm1Tests(int argc, char** argv);
int runDocumentTests(int argc, char** argv);
int runWindowTests(int argc, char** argv);
int runFailureTests(int argc, char** argv);
int runHostileFileTests(int argc, char** argv);
int runFindingTests(int argc, char** argv);

}  // namespace velmaro::test

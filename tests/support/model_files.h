/* Small model files in every format the toolkit reads, written the way
 * their programs write them: for the tests that need "a file of this type"
 * rather than a particular content. */
#ifndef VLX_TESTS_SUPPORT_MODEL_FILES_H
#define VLX_TESTS_SUPPORT_MODEL_FILES_H

#include <string>

/* A file of the type (VLFILE_*) holding one triangle with the corners
 * (0, 0, 0), (1, 0, 0) and (0, 1, 0) in the format's own axes; for
 * OpenFlight, the sample database of the writer (flt_sample). Empty for a
 * type no reader reads. */
std::string model_file(int type);

#endif

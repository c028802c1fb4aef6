// Program entry: hands control to the toolkit application.
#include "ZunApplication.h"

START_JUCE_APPLICATION(ZunApplication)

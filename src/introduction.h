// The briefing that opens level 1.
#pragma once

void introduction();

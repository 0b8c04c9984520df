// The program: start-up screens once, then match after match for ever.
#pragma once

[[noreturn]] void Main();

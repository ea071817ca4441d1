// The four coding operations of menu choices 1 to 4. Each asks for a file name, writes its
// output beside the input and ends with the return-to-menu pause.
#pragma once

namespace coding {

void CodeV11();
void DecodeV11();
void CodeV10();
void DecodeV10();

}  // namespace coding

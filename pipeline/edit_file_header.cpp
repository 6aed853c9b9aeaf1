#include "pipeline/edit_file_header.h"

#include <string>

#include "pipeline/pipeline.h"

namespace sorrelin {

std::string_view editFileHeader() {
    // "à" and "é" are spelled as their UTF-8 bytes so that no compiler's source or execution
    // character set can change them; the literal is split after each escape so that the
    // letters that follow are not read as more hex digits.
    static const std::string header =
        std::string(46, '*') + " DO NOT REMOVE THIS HEADER " + std::string(50, '*') + "\n" +
        "You may use the service and the contents contained in these services for your own "
        "individual non-commercial purpose only.\n"
        "Any other use, is strictly prohibited without the permission of the work's  "
        "publisher.\n"
        "Vous pouvez utiliser le service et le contenu de ces services \xC3\xA0"
        " des fins personnelles et non commerciales uniquement.\n"
        "Toute autre utilisation est strictement interdite sans l'autorisation de l'\xC3\xA9"
        "diteur.\n" +
        std::string(112, '*') + std::string(kPageMarker) + "\n";
    return header;
}

}  // namespace sorrelin

// The host's interaction with its user: inputs given ahead in a session (clicks and
// cancels, taken by the point, line and arc inputs in order), menu item flags, the
// selection and the section view, whose section elements are cuts of model elements.
// Kept per session, outside the model: none of it is an undo step or saved.
#ifndef HOST_INTERACTION_HPP
#define HOST_INTERACTION_HPP

#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "HostCore.hpp"

namespace host {

// One thing the user does when the host asks for input.
struct UserInput {
    bool cancel = false;                // presses Escape
    API_Coord3D pos{0, 0, 0};           // the clicked point
    bool clockwise = false;             // an arc being drawn runs clockwise
    API_Guid on = APINULLGuid;          // the element clicked on, if any
    API_NeigElemPartID part = APINeigElemPart_None;
    UInt32 partIndex = 0;
};

// An element of the section view: the cut of a model element, which keeps the type and
// identity of the element it was cut from (also when that element is gone).
struct SectionElement {
    API_Elem_Head head;
    API_ElemTypeID parentType;
    API_Guid parentGuid;
};

struct InteractionState {
    std::deque<UserInput> inputs;
    std::map<std::pair<short, Int32>, Int32> menuFlags;   // (menu, item) -> flags
    std::vector<API_Neig> selection;                      // in the order selected
    std::vector<SectionElement> sections;
};

// This session's state, created on first use.
InteractionState& Interaction();

// The host's main neighbour code of an element type (APINeig_None for a type without one).
API_NeigID MainNeigOf(API_ElemTypeID type);

// The element and header reads of section elements; APIERR_BADID for any other identity.
GSErrCode GetSectionElement(API_Element* element);
GSErrCode GetSectionHeader(API_Elem_Head* header);

}  // namespace host

#endif

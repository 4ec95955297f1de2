#include "diagram/UMLEntityFactory.h"

#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLEntityStartStop.h"
#include "diagram/UMLLineSegment.h"

namespace
{
template <class T> std::unique_ptr<CUMLEntity> Offer(const wxString& element)
{
    auto candidate = std::make_unique<T>();
    if (candidate->FromString(element))
        return candidate;
    return nullptr;
}
} // namespace

std::unique_ptr<CUMLEntity> CreateUMLEntityFromText(const wxString& element)
{
    // Each candidate takes a name when built, so the order decides how far the counter moves.
    for (auto offer : {&Offer<CUMLEntityEvent>, &Offer<CUMLEntityStartStop>, &Offer<CUMLEntityAction>,
                       &Offer<CUMLLineSegment>})
        if (auto object = offer(element))
            return object;
    return nullptr;
}

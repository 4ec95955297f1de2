/*
 * Turns one element of diagram text into an object by letting each kind try to parse it in a fixed
 * order. The first kind whose FromString accepts the text wins, and later kinds are not built.
 */
#include "diagram/UMLEntityFactory.h"

#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLEntityStartStop.h"
#include "diagram/UMLLineSegment.h"

namespace
{
// A refused candidate is destroyed on return, so a partly filled object never reaches the caller.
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
    for (auto offer :
         {&Offer<CUMLEntityEvent>, &Offer<CUMLEntityStartStop>, &Offer<CUMLEntityAction>,
          &Offer<CUMLEntityClass>, &Offer<CUMLLineSegment>, &Offer<CUMLEntityNote>, &Offer<CUMLEntityPackage>,
          &Offer<CUMLEntityLabel>, &Offer<CUMLEntityInterface>, &Offer<CUMLEntityClassTemplate>})
        if (auto object = offer(element))
            return object;
    // Reached only when all ten kinds refuse the text.
    return nullptr;
}

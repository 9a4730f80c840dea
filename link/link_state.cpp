/*
 * Every setLinkOpen call emits linkOpenChanged, even when the value is unchanged.
 */
#include "link_state.h"

namespace busaddr {

void LinkState::setLinkOpen(bool open)
{
    m_linkOpen = open;
    emit linkOpenChanged(open);
}

} // namespace busaddr

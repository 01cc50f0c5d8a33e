// One group of the match: the player's or a computer leader's. Every holder shares the row.
#pragma once

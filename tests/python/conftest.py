"""Shared pytest configuration for the end-to-end tests of the extension module."""

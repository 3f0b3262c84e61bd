"""snowsuite: Python tools around the snow energy and mass balance programs.

Loading model outputs and tables into pandas and xarray, skill scores against
observations, and calibration recipes.
"""
